/*
 * Opens sockets to a port at a steady rate from a thread of its own, each bound to a new loopback
 * address and acting as its `Kind` says. The constructor moves a `Sockets` into the thread and
 * starts it there; a 5 ms precise timer calls `catchUp`, which opens as many sockets as the
 * elapsed time owes. The `opened` and `failed` counters are atomics owned by `FreshCrowd` and held
 * by reference in `Sockets`, so the caller's thread reads them while the crowd runs. Sockets
 * delete themselves on disconnect or error.
 */
#include "freshcrowd.h"

#include "rawclient.h"

#include <QCborMap>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslSocket>
#include <QTimer>

class FreshCrowd::Sockets : public QObject
{
public:
    Sockets(quint16 port, int perSecond, Kind kind, const QString &connectionName, bool tls,
            quint32 firstAddress, std::atomic<int> &opened, std::atomic<int> &failed)
        : m_port(port), m_perSecond(perSecond), m_kind(kind), m_connectionName(connectionName),
          m_tls(tls), m_firstAddress(firstAddress), m_opened(opened), m_failed(failed)
    {
    }

    void start()
    {
        m_clock.start();
        auto *tick = new QTimer(this);
        tick->setTimerType(Qt::PreciseTimer);
        connect(tick, &QTimer::timeout, this, &Sockets::catchUp);
        tick->start(TickMs);
    }

private:
    static constexpr int TickMs = 5;

    // As many sockets as the rate owes by now: a late tick opens more.
    void catchUp()
    {
        // E.g. 600 a second after 1,234 ms owes 740 sockets.
        const qint64 owed = m_clock.elapsed() * m_perSecond / 1000;
        while (m_opened.load() < owed)
            open();
    }

    QHostAddress nextAddress()
    {
        ++m_address;
        // A value whose low byte is 0x00 or 0xff is stepped past once.
        if ((m_address & 0xff) == 0 || (m_address & 0xff) == 0xff)
            ++m_address;
        return QHostAddress(m_firstAddress + m_address);
    }

    void open()
    {
        auto *socket = new QSslSocket(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, socket, [this, socket] {
            // The property is set only on `connected`, so an error after connecting (the server
            // closing it) does not count as failed.
            if (socket->property("connected").isNull())
                ++m_failed;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::connected, socket,
                [socket] { socket->setProperty("connected", true); });
        // Over TLS the hello waits for the handshake to finish; plain, it goes on connection.
        connect(socket, m_tls ? &QSslSocket::encrypted : &QTcpSocket::connected, socket,
                [this, socket] {
                    if (m_kind != Kind::Silent)
                        socket->write(helloFrame(m_connectionName));
                });
        // A wrong proof answers the hello: any bytes but the right ones.
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // The wrong proof goes once per socket, on the first bytes received (the hello's
            // answer); later bytes are just drained.
            if (m_kind == Kind::WrongSecret && !socket->property("proved").isValid()) {
                socket->setProperty("proved", true);
                QCborMap login;
                login.insert(QStringLiteral("id"), 2);
                login.insert(QStringLiteral("op"), QStringLiteral("login"));
                login.insert(QStringLiteral("proof"), QByteArray(32, 'x'));
                socket->write(wire::encodeFrame(login));
            }
        });
        // Bound before connecting, so each connection arrives from a fresh address.
        socket->bind(nextAddress());
        if (m_tls) {
            // No verification, so the test server's certificate is accepted.
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
        } else {
            socket->connectToHost(QHostAddress::LocalHost, m_port);
        }
        // Counted when the attempt starts, whether it connects or not.
        ++m_opened;
    }

    quint16 m_port;
    int m_perSecond;
    Kind m_kind;
    QString m_connectionName;
    bool m_tls;
    quint32 m_firstAddress;
    std::atomic<int> &m_opened;
    std::atomic<int> &m_failed;
    QElapsedTimer m_clock;
    quint32 m_address = 0;
};

FreshCrowd::FreshCrowd(quint16 port, int perSecond, Kind kind, const QString &connectionName,
                       bool tls, quint32 firstAddress)
{
    m_sockets =
        new Sockets(port, perSecond, kind, connectionName, tls, firstAddress, m_opened, m_failed);
    m_sockets->moveToThread(&m_thread);
    // With `m_sockets` as context, `start` runs in the new thread, where its timer belongs.
    QObject::connect(&m_thread, &QThread::started, m_sockets, [this] { m_sockets->start(); });
    QObject::connect(&m_thread, &QThread::finished, m_sockets, &QObject::deleteLater);
    m_thread.start();
}

FreshCrowd::~FreshCrowd()
{
    m_thread.quit();
    m_thread.wait();
}
