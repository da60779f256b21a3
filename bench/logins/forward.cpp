/*
 * Relays loopback TCP connections to the server's port from a chosen address, delaying and
 * splitting the traffic as a `Link` says, all on a thread of its own. The constructor moves a
 * `Relay` into that thread, has it listen there, and blocks on a semaphore until the port is
 * known. Each accepted client gets a second socket to the server at once, and `pass` wires each
 * direction with timers. The destructor ends the thread, whose `finished` signal deletes the relay
 * with its sockets.
 */
#include "forward.h"

#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace
{

constexpr int Pieces = 4;

// Passes what `from` sends to `to`, each passage held as the link says.
void pass(QTcpSocket *from, QTcpSocket *to, int oneWayMs, int firstAfterMs, int piecesOverMs)
{
    // Shared by every call of this direction's lambda, so only the first burst of bytes gets the
    // extra hold and the splitting.
    auto first = std::make_shared<bool>(true);
    QObject::connect(from, &QTcpSocket::readyRead, to, [=] {
        const QByteArray bytes = from->readAll();
        QPointer<QTcpSocket> target(to);
        const bool isFirst = std::exchange(*first, false);
        const int after = oneWayMs + (isFirst ? firstAfterMs : 0);
        const int pieces = isFirst && piecesOverMs > 0 ? Pieces : 1;
        // Rounds up, e.g. 10 bytes in 4 pieces gives size 3: pieces of 3, 3, 3 and 1 bytes.
        const qsizetype size = (bytes.size() + pieces - 1) / pieces;
        // Piece i goes i*piecesOverMs/(pieces-1) after `after`: 200 ms over 4 pieces gives 0, 66,
        // 133 and 200 ms; std::max keeps a single piece from dividing by zero.
        for (int i = 0; i < pieces; ++i)
            QTimer::singleShot(after + i * piecesOverMs / std::max(1, pieces - 1), to,
                               [target, piece = bytes.mid(i * size, size)] {
                                   if (target)
                                       target->write(piece);
                               });
    });
    QObject::connect(from, &QTcpSocket::disconnected, to, [=] {
        // The close waits past the latest scheduled piece, so bytes still queued reach `to` before
        // it disconnects.
        QTimer::singleShot(oneWayMs + firstAfterMs + piecesOverMs + 1, to,
                           [target = QPointer<QTcpSocket>(to)] {
                               if (target)
                                   target->disconnectFromHost();
                           });
    });
}

} // namespace

class Forward::Relay : public QTcpServer
{
public:
    Relay(quint16 serverPort, const QHostAddress &from, const Link &link)
        : m_serverPort(serverPort), m_from(from), m_link(link)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *client = new QTcpSocket(this);
        client->setSocketDescriptor(descriptor);
        auto *server = new QTcpSocket(this);
        // The server sees the connection come from `from`.
        server->bind(m_from);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        pass(client, server, m_link.oneWayMs, m_link.firstBytesAfterMs, m_link.piecesOverMs);
        // The server's answers get only the one-way hold, never the first-bytes hold or pieces.
        pass(server, client, m_link.oneWayMs, 0, 0);
        for (QTcpSocket *end : {client, server})
            connect(end, &QTcpSocket::disconnected, end, &QObject::deleteLater);
    }

private:
    quint16 m_serverPort;
    QHostAddress m_from;
    Link m_link;
};

Forward::Forward(quint16 serverPort, const QHostAddress &from, const Link &link)
{
    m_relay = new Relay(serverPort, from, link);
    m_relay->moveToThread(&m_thread);
    QSemaphore listening;
    // With `m_relay` as context this runs in the relay's thread; `m_port` is written before the
    // release, so `port()` is set once the constructor returns.
    QObject::connect(&m_thread, &QThread::started, m_relay, [this, &listening] {
        m_relay->listen(QHostAddress::LocalHost);
        m_port = m_relay->serverPort();
        listening.release();
    });
    QObject::connect(&m_thread, &QThread::finished, m_relay, &QObject::deleteLater);
    m_thread.start();
    listening.acquire();
}

Forward::~Forward()
{
    m_thread.quit();
    m_thread.wait();
}
