#pragma once

#include <QThread>
#include <atomic>

// Sockets that reach the server's port at a steady rate, each from a loopback address
// never used before (127.1.0.1, 127.1.0.2, ...), that say nothing, say hello and never
// prove anything, or prove a wrong secret: a crowd no record of addresses can tell from an
// operator. Each stays open until the server closes it. They run in a thread of their own.
// Over TLS each socket's handshake comes first, and its hello, if any, after it.
class FreshCrowd
{
public:
    enum class Kind { Silent, HelloOnly, WrongSecret };

    // `firstAddress`: where this crowd's addresses start (crowds side by side keep apart).
    FreshCrowd(quint16 port, int perSecond, Kind kind, const QString &connectionName,
               bool tls = false, quint32 firstAddress = 0x7f010000);
    ~FreshCrowd(); // closes every socket, and stops opening them
    FreshCrowd(const FreshCrowd &) = delete;
    FreshCrowd &operator=(const FreshCrowd &) = delete;

    int opened() const { return m_opened.load(); }
    // Sockets whose connection failed (the server's queue of connections to accept full).
    int failed() const { return m_failed.load(); }

private:
    class Sockets;
    QThread m_thread;
    Sockets *m_sockets = nullptr;
    std::atomic<int> m_opened{0};
    std::atomic<int> m_failed{0};
};
