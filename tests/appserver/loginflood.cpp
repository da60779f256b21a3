#include "loginflood.h"

#include "rawclient.h"

#include <QTcpSocket>

class LoginFlood::Crowd : public QObject
{
public:
    Crowd(LoginFlood &flood, quint16 port, Kind kind, const QString &connectionName)
        : m_flood(flood), m_port(port), m_kind(kind), m_connectionName(connectionName)
    {
    }

    void add(const QHostAddress &from)
    {
        auto *socket = new QTcpSocket(this);
        connect(socket, &QTcpSocket::connected, this, [this, socket] {
            ++m_flood.m_connected;
            greet(socket);
        });
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        // Opened again from the event loop: a socket is not reused inside its own signal.
        connect(
            socket, &QTcpSocket::disconnected, this,
            [this, socket, from] {
                ++m_flood.m_closings;
                open(socket, from);
            },
            Qt::QueuedConnection);
        connect(
            socket, &QTcpSocket::errorOccurred, this,
            [this, socket, from](QAbstractSocket::SocketError) {
                // Only an error that left the socket unconnected reopens it; if disconnected also
                // fires, the guard in open turns the second reopen into a no-op.
                if (socket->state() == QAbstractSocket::UnconnectedState)
                    open(socket, from);
            },
            Qt::QueuedConnection);
        open(socket, from);
    }

private:
    void open(QTcpSocket *socket, const QHostAddress &from)
    {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            return;
        // Clears the previous connection's state before the socket is bound to its source address
        // again.
        socket->abort();
        socket->bind(from);
        socket->connectToHost(QStringLiteral("127.0.0.1"), m_port);
    }

    void greet(QTcpSocket *socket) const
    {
        if (m_kind != Kind::HelloOnly)
            return;
        socket->write(helloFrame(m_connectionName));
    }

    LoginFlood &m_flood;
    quint16 m_port;
    Kind m_kind;
    QString m_connectionName;
};

LoginFlood::LoginFlood(quint16 port, int addresses, Kind kind, const QString &connectionName,
                       quint32 firstAddress)
{
    m_crowd = new Crowd(*this, port, kind, connectionName);
    m_crowd->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_crowd, &QObject::deleteLater);
    m_thread.start();
    // Queued, because the Crowd now lives on the worker thread; for three addresses the sources
    // are firstAddress, +1 and +2.
    for (int i = 0; i < addresses; ++i)
        QMetaObject::invokeMethod(
            m_crowd,
            [crowd = m_crowd, from = QHostAddress(firstAddress + i)] { crowd->add(from); });
}

LoginFlood::~LoginFlood()
{
    // Waiting keeps this object alive until the worker has stopped, so no Crowd slot touches the
    // counters afterwards; the finished signal hands the Crowd to deleteLater.
    m_thread.quit();
    m_thread.wait();
}
