#pragma once

#include <QHostAddress>
#include <QList>
#include <QThread>
#include <atomic>

class QTcpSocket;

// Sockets that reach the server's port and never log in, one from each of many
// loopback addresses, each opened again as soon as the server closes it: the crowd an
// operator must get past. They run in a thread of their own, so they go on while the
// test's own client logs in.
class LoginFlood
{
public:
    enum class Kind {
        Silent,   // connects and says nothing
        HelloOnly // says hello and never sends a proof
    };

    // `firstAddress`: the first of `addresses` loopback addresses in a row (127.0.0.x...).
    LoginFlood(quint16 port, int addresses, Kind kind, const QString &connectionName,
               quint32 firstAddress = 0x7f000002);
    ~LoginFlood(); // closes every socket, and stops opening them
    LoginFlood(const LoginFlood &) = delete;
    LoginFlood &operator=(const LoginFlood &) = delete;

    // Connections made so far, reconnections included.
    int connected() const { return m_connected.load(); }
    // Connections the server closed so far.
    int closed() const { return m_closings.load(); }

private:
    class Crowd;
    QThread m_thread;
    Crowd *m_crowd = nullptr;
    std::atomic<int> m_connected{0};
    std::atomic<int> m_closings{0};
};
