#pragma once

#include <QHostAddress>
#include <QThread>

// A TCP forward in front of the server, as an ssh or VPN gateway stands before it: it
// connects to the server from `from` as soon as a client connects to it, before the
// client's bytes arrive, and passes the bytes on both ways. It may hold the client's first
// bytes back (`firstBytesAfterMs`), pass them in pieces spread over `piecesOverMs`, and hold
// every passage `oneWayMs` (a link of twice that round trip). It runs in a thread of its own.
class Forward
{
public:
    struct Link {
        int firstBytesAfterMs = 0;
        int piecesOverMs = 0;
        int oneWayMs = 0;
    };

    Forward(quint16 serverPort, const QHostAddress &from, const Link &link);
    ~Forward();
    Forward(const Forward &) = delete;
    Forward &operator=(const Forward &) = delete;

    quint16 port() const { return m_port; }

private:
    class Relay;
    QThread m_thread;
    Relay *m_relay = nullptr;
    quint16 m_port = 0;
};
