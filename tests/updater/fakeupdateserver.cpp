/*
 * Serves one file and its manifest over HTTP on a local port, each reply bent by the fault the
 * server was made with, so an updater can be tried against a server that misbehaves.
 * FakeUpdateServer makes a FakeUpdateWorker, moves it onto its own thread and waits there for
 * listen() to give the port. Each complete request the worker reads is handed back through
 * record() under a mutex, so requests() and rangeOffsets() can be read from the test's thread
 * while the worker serves.
 */
#include "fakeupdateserver.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using Fault = FakeUpdateServer::Fault;

class FakeUpdateWorker : public QObject
{
public:
    FakeUpdateWorker(FakeUpdateServer &owner, QByteArray content, QByteArray manifest, Fault fault)
        : m_owner(owner), m_content(std::move(content)), m_manifest(std::move(manifest)),
          m_fault(fault)
    {
    }

    quint16 listen()
    {
        // Made on the worker's thread, since listen() runs there, and deleted with the worker as
        // its child.
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server->nextPendingConnection()) {
                // The socket is the context of both connections, so their handlers stop once
                // deleteLater has removed it.
                connect(s, &QTcpSocket::readyRead, s, [this, s] { readRequest(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return m_server->serverPort();
    }

private:
    void readRequest(QTcpSocket *s)
    {
        // Bytes gather per socket until the blank line that ends the headers; any request body is
        // not read.
        const QByteArray request = m_pending[s] += s->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        m_pending.remove(s);
        m_owner.record(request);
        // The request line "GET /print-net.dat HTTP/1.1" gives method "GET" and path
        // "/print-net.dat".
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray method = words.value(0);
        const QByteArray path = words.value(1);
        // Matched only as written in capitals: "RANGE: bytes=500-" gives from = 500, and no such
        // header gives 0.
        static const QRegularExpression rangeHeader(QStringLiteral("RANGE: bytes=(\\d+)-"));
        const auto range = rangeHeader.match(QString::fromLatin1(request));
        const qint64 from = range.hasMatch() ? range.captured(1).toLongLong() : 0;
        // Recorded, yet never answered: the socket stays open and silent.
        if (m_fault == Fault::SilentHeaders)
            return;
        // Checked before NotFound, so a NotFound server still serves the manifest, and a HEAD for
        // it gets the body too.
        if (path == "/print-net.dat.manifest")
            return finish(s, manifestReply());
        if (path != "/print-net.dat" || m_fault == Fault::NotFound)
            return finish(s, reply("404 Not Found", {}, ""));
        if (method == "HEAD")
            return finish(s, headReply());
        if (m_fault == Fault::PlainReply)
            return finish(s, reply("200 OK", {lengthHeader(m_content.size())}, m_content));
        const QByteArray content = served();
        // RangeFromStart ignores the asked offset and sends the whole file as a 206 from byte 0.
        const qint64 start = m_fault == Fault::RangeFromStart ? 0 : from;
        // As a web server does: a range must start inside the file.
        if (start >= content.size())
            return finish(s, reply("416 Range Not Satisfiable", {}, ""));
        sendBody(s, rangeHead(start), content.mid(start));
    }

    QByteArray reply(const QByteArray &status, const QList<QByteArray> &headers,
                     const QByteArray &body) const
    {
        QByteArray out = "HTTP/1.1 " + status + "\r\n";
        // LowerCaseHeaders lowers the whole line, values included.
        for (const QByteArray &h : headers)
            out += (m_fault == Fault::LowerCaseHeaders ? h.toLower() : h) + "\r\n";
        return out + "\r\n" + body;
    }

    QByteArray lengthHeader(qint64 n) const
    {
        const QByteArray name =
            m_fault == Fault::LengthWithoutBlank ? "Content-Length:" : "Content-Length: ";
        return name + QByteArray::number(n);
    }

    QByteArray headReply() const
    {
        if (m_fault == Fault::HeadWithoutLength)
            return reply("200 OK", {"Accept-Ranges: bytes"}, "");
        return reply("200 OK", {"Accept-Ranges: bytes", lengthHeader(m_content.size())}, "");
    }

    QByteArray rangeHead(qint64 start) const
    {
        const qint64 size = m_content.size();
        // For a 1000-byte file from 400: "Content-Range: bytes 400-999/1000" and a length of 600;
        // served() keeps the length, so these hold for a tampered file too.
        const QByteArray range = "Content-Range: bytes " + QByteArray::number(start) + "-" +
                                 QByteArray::number(size - 1) + "/" + QByteArray::number(size);
        return reply("206 Partial Content", {range, lengthHeader(size - start)}, "");
    }

    QByteArray manifestReply() const
    {
        if (m_fault == Fault::NoManifest)
            return reply("404 Not Found", {}, "");
        QByteArray manifest = m_manifest;
        // One bit of the first byte flips, so the length stays and only a signature check can
        // tell.
        if (m_fault == Fault::BadSignature)
            manifest[0] = char(manifest[0] ^ 1);
        return reply("200 OK", {lengthHeader(manifest.size())}, manifest);
    }

    // The file's bytes as they reach the updater: one of them changed on the way when
    // tampered with, the length unchanged.
    QByteArray served() const
    {
        QByteArray content = m_content;
        if (m_fault == Fault::TamperedFile)
            content[content.size() / 3] = char(content[content.size() / 3] ^ 1);
        return content;
    }

    void sendBody(QTcpSocket *s, const QByteArray &head, const QByteArray &body)
    {
        switch (m_fault) {
        case Fault::CloseMidBody:
            // CloseMidBody sends half the body and closes; SilentMidBody sends the same half and
            // then keeps the connection open with nothing more.
            return finish(s, head + body.left(body.size() / 2));
        case Fault::SilentMidBody:
            s->write(head + body.left(body.size() / 2));
            return;
        case Fault::Trickle:
            return trickle(s, head, body);
        default:
            return finish(s, head + body);
        }
    }

    void trickle(QTcpSocket *s, const QByteArray &head, const QByteArray &body)
    {
        s->write(head);
        // The timer is the socket's child, so it dies with the socket; each 10 ms tick sends 1024
        // bytes, a 10240-byte body taking ten ticks.
        auto *timer = new QTimer(s);
        // Shared so the copy held by the lambda can shrink between ticks.
        auto rest = std::make_shared<QByteArray>(body);
        connect(timer, &QTimer::timeout, s, [this, s, rest] {
            s->write(rest->left(1024));
            rest->remove(0, 1024);
            if (rest->isEmpty())
                finish(s, {});
        });
        timer->start(10);
    }

    void finish(QTcpSocket *s, const QByteArray &data)
    {
        s->write(data);
        // Qt closes only once the written bytes have gone out, so the reply is not cut short.
        s->disconnectFromHost();
    }

    FakeUpdateServer &m_owner;
    QByteArray m_content;
    QByteArray m_manifest;
    Fault m_fault;
    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

FakeUpdateServer::FakeUpdateServer(const QByteArray &content, const QByteArray &manifest,
                                   Fault fault)
    : m_worker(new FakeUpdateWorker(*this, content, manifest, fault))
{
    // The worker has no parent, which moveToThread needs.
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until the worker listens, so m_port is set before the constructor returns.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

FakeUpdateServer::~FakeUpdateServer()
{
    // Deleted on its own thread, where its server and sockets live.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakeUpdateServer::record(const QByteArray &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests << QString::fromLatin1(request);
}

QStringList FakeUpdateServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<qint64> FakeUpdateServer::rangeOffsets() const
{
    // Stricter than the worker's match: the header must be a whole line, ended by CRLF.
    static const QRegularExpression rangeHeader(QStringLiteral("\r\nRANGE: bytes=(\\d+)-\r\n"));
    QList<qint64> offsets;
    for (const QString &r : requests()) {
        const auto m = rangeHeader.match(r);
        if (m.hasMatch())
            offsets << m.captured(1).toLongLong();
    }
    return offsets;
}
