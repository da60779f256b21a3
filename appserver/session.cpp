#include "session.h"

#include "plugins.h"
#include "procedures.h"
#include "remoteconnection.h"

#include <QCborArray>
#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>

namespace {

const QString Op = QStringLiteral("op");
const QString Id = QStringLiteral("id");
constexpr qint64 TransferChunk = 256 * 1024;

// A request field of the wrong type is a protocol error, not a server error.
struct ProtocolError
{
    QString reason;
};

QString textField(const QCborMap &m, const char *key)
{
    QCborValue v = m.value(QLatin1String(key));
    if (!v.isString())
        throw ProtocolError{QStringLiteral("field '%1' must be text").arg(QLatin1String(key))};
    return v.toString();
}

QByteArray bytesField(const QCborMap &m, const char *key)
{
    QCborValue v = m.value(QLatin1String(key));
    if (!v.isByteArray())
        throw ProtocolError{QStringLiteral("field '%1' must be bytes").arg(QLatin1String(key))};
    return v.toByteArray();
}

qint64 integerField(const QCborMap &m, const char *key)
{
    QCborValue v = m.value(QLatin1String(key));
    if (!v.isInteger())
        throw ProtocolError{QStringLiteral("field '%1' must be an integer").arg(QLatin1String(key))};
    return v.toInteger();
}

QCborMap paramsField(const QCborMap &m)
{
    QCborValue v = m.value(QStringLiteral("params"));
    if (v.isUndefined())
        return {};
    if (!v.isMap())
        throw ProtocolError{QStringLiteral("field 'params' must be a map")};
    return v.toMap();
}

void logLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

// Names unknown to the server get a salt that is the same on every try, so
// the answer to "hello" does not tell which connection names exist.
QByteArray decoySalt(const QString &name)
{
    return QCryptographicHash::hash(("qintra-decoy:" + name.toLower()).toUtf8(),
                                    QCryptographicHash::Sha256)
        .left(16);
}

} // namespace

Session::Session(qintptr socketDescriptor, const ServerConfig &config, LoginThrottle &throttle)
    : m_config(config), m_throttle(throttle), m_descriptor(socketDescriptor),
      m_reader(config.limits.maxFrameBeforeLogin), m_loginTimer(this), m_idleTimer(this)
{
}

Session::~Session()
{
    if (m_backend && m_transactionCount > 0) {
        try {
            m_backend->rollbackTransaction();
        } catch (const RemoteError &) {
        }
    }
}

void Session::start()
{
    m_socket = new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        emit finished();
        return;
    }
    m_peer = m_socket->peerAddress().toString();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Session::shutdown);
    m_loginTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this,
            [this] { closeWithReason(QStringLiteral("login not completed in time")); });
    m_loginTimer.start(m_config.limits.loginTimeoutMs);
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this,
            [this] { closeWithReason(QStringLiteral("idle too long")); });
}

void Session::onReadyRead()
{
    if (m_state == State::Closing)
        return;
    m_reader.append(m_socket->readAll());
    while (m_state != State::Closing) {
        std::optional<QCborMap> frame = m_reader.next();
        if (!frame) {
            if (m_reader.failed())
                closeWithReason(m_reader.error());
            return;
        }
        if (m_state == State::Ready)
            m_idleTimer.start(m_config.limits.idleTimeoutSeconds * 1000);
        handle(*frame);
    }
}

void Session::handle(const QCborMap &request)
{
    qint64 id = 0;
    try {
        id = integerField(request, "id");
        const QString op = textField(request, "op");
        switch (m_state) {
        case State::AwaitHello:
            if (op != QLatin1String("hello"))
                throw ProtocolError{QStringLiteral("request '%1' before login").arg(op)};
            handleHello(id, request);
            return;
        case State::AwaitProof:
            if (op != QLatin1String("login"))
                throw ProtocolError{QStringLiteral("request '%1' before login").arg(op)};
            handleLogin(id, request);
            return;
        case State::Ready:
            break;
        case State::Closing:
            return;
        }
        QCborMap body;
        try {
            body = dispatch(op, request);
        } catch (const RemoteError &e) {
            replyError(id, e.message());
            return;
        } catch (const std::exception &e) {
            replyError(id, QString::fromLocal8Bit(e.what()));
            return;
        }
        reply(id, body);
    } catch (const ProtocolError &e) {
        closeWithReason(e.reason);
    }
}

void Session::handleHello(qint64 id, const QCborMap &request)
{
    const QString name = textField(request, "conn");
    const QByteArray clientNonce = bytesField(request, "nonce");
    if (clientNonce.size() < 16 || clientNonce.size() > 64)
        throw ProtocolError{QStringLiteral("bad nonce")};
    m_company = m_config.company(name);
    if (m_company)
        m_verifier = secretproof::Verifier::fromText(m_company->secretRecord);
    const QByteArray serverNonce = secretproof::randomBytes(32);
    m_authMessage = secretproof::authMessage(name, clientNonce, serverNonce);
    QCborMap body;
    body.insert(QStringLiteral("salt"), m_verifier ? m_verifier->salt : decoySalt(name));
    body.insert(QStringLiteral("ops"), qint64(m_verifier ? m_verifier->opsLimit : 2));
    body.insert(QStringLiteral("mem"), qint64(m_verifier ? m_verifier->memLimit : 67108864));
    body.insert(QStringLiteral("nonce"), serverNonce);
    m_state = State::AwaitProof;
    reply(id, body);
}

void Session::handleLogin(qint64 id, const QCborMap &request)
{
    const QByteArray proof = bytesField(request, "proof");
    const bool accepted = m_company && m_verifier
                          && secretproof::verifyClientProof(*m_verifier, m_authMessage, proof);
    if (!accepted) {
        // The same answer for an unknown name and a wrong secret, and only after a delay.
        const int delay = m_throttle.recordFailure(m_peer);
        logLine(QStringLiteral("appserver: refused login from %1").arg(m_peer));
        m_state = State::Closing;
        m_reader.setMaxFrameSize(0);
        QTimer::singleShot(delay, this, [this, id] {
            replyError(id, QStringLiteral("连接名或连接密码不正确"));
            m_socket->disconnectFromHost();
        });
        return;
    }
    try {
        m_backend = openBackend(*m_company, m_config);
        m_transfer = std::make_unique<TransferFolder>(m_config.transferDir);
    } catch (const RemoteError &e) {
        logLine(QStringLiteral("appserver: cannot open company %1: %2")
                    .arg(m_company->name, e.message()));
        replyError(id, e.message());
        closeWithReason(QStringLiteral("database not available"));
        return;
    }
    m_throttle.recordSuccess(m_peer);
    m_loginTimer.stop();
    m_state = State::Ready;
    m_reader.setMaxFrameSize(m_config.limits.maxFrame);
    m_idleTimer.start(m_config.limits.idleTimeoutSeconds * 1000);
    QCborMap body;
    body.insert(QStringLiteral("sig"),
                secretproof::serverSignature(m_verifier->serverKey, m_authMessage));
    reply(id, body);
}

QCborMap Session::dispatch(const QString &op, const QCborMap &request)
{
    QCborMap body;
    if (op == QLatin1String("query")) {
        ResultSet r = m_backend->query(textField(request, "sql"),
                                       wire::decodeParams(paramsField(request)),
                                       m_config.limits.maxResultBytes);
        body.insert(QStringLiteral("result"), wire::encodeResult(r));
    } else if (op == QLatin1String("exec")) {
        ExecResult r = m_backend->exec(textField(request, "sql"),
                                       wire::decodeParams(paramsField(request)));
        body.insert(QStringLiteral("affected"), r.rowsAffected);
        body.insert(QStringLiteral("newId"), wire::encodeValue(r.newId));
    } else if (op == QLatin1String("proc")) {
        ProcResult r = callProcedure(*m_backend, textField(request, "name"),
                                     wire::decodeParams(paramsField(request)));
        body.insert(QStringLiteral("outputs"), wire::encodeParams(r.outputs));
        body.insert(QStringLiteral("ret"), r.returnValue);
    } else if (op == QLatin1String("begin") || op == QLatin1String("commit")
               || op == QLatin1String("rollback")) {
        return transaction(op);
    } else if (op == QLatin1String("plugin")) {
        PluginContext context{*m_backend, *m_company, *m_transfer};
        QVariantMap result = callPlugin(context, textField(request, "name"),
                                        wire::decodeParams(paramsField(request)));
        body.insert(QStringLiteral("params"), wire::encodeParams(result));
    } else if (op == QLatin1String("download")) {
        return download(request);
    } else if (op == QLatin1String("upload")) {
        return upload(request);
    } else if (op == QLatin1String("delete")) {
        QString path = m_transfer->resolve(textField(request, "name"));
        if (QFile::exists(path) && !QFile::remove(path))
            throw RemoteError(QStringLiteral("无法删除文件 %1").arg(textField(request, "name")));
    } else if (op == QLatin1String("ping")) {
        // nothing to do: the round trip is the answer
    } else {
        throw ProtocolError{QStringLiteral("unknown request '%1'").arg(op)};
    }
    return body;
}

QCborMap Session::transaction(const QString &op)
{
    if (op == QLatin1String("begin")) {
        if (m_transactionCount == 0)
            m_backend->beginTransaction();
        ++m_transactionCount;
    } else if (op == QLatin1String("commit")) {
        if (m_transactionCount == 1) {
            m_transactionCount = 0;
            m_backend->commitTransaction();
        } else if (m_transactionCount > 1) {
            --m_transactionCount;
        }
    } else if (m_transactionCount > 0) {
        // A rollback undoes the whole transaction at any depth, as the original
        // server did; nothing of it can be committed afterwards.
        m_transactionCount = 0;
        m_backend->rollbackTransaction();
    }
    QCborMap body;
    body.insert(QStringLiteral("count"), m_transactionCount);
    return body;
}

QCborMap Session::download(const QCborMap &request)
{
    const QString name = textField(request, "name");
    const qint64 offset = integerField(request, "offset");
    QFile file(m_transfer->resolve(name));
    if (!file.open(QIODevice::ReadOnly))
        throw RemoteError(QStringLiteral("找不到文件 %1").arg(name));
    if (offset < 0 || offset > file.size() || !file.seek(offset))
        throw RemoteError(QStringLiteral("文件位置无效"));
    QCborMap body;
    body.insert(QStringLiteral("total"), file.size());
    body.insert(QStringLiteral("data"), file.read(TransferChunk));
    return body;
}

QCborMap Session::upload(const QCborMap &request)
{
    const QString name = textField(request, "name");
    const qint64 offset = integerField(request, "offset");
    const QByteArray data = bytesField(request, "data");
    const bool last = request.value(QStringLiteral("last")).toBool();
    const QString target = m_transfer->resolve(name);
    // The file appears under its name only when complete.
    QFile part(target + QStringLiteral(".part"));
    if (offset == 0)
        part.remove();
    if (!part.open(QIODevice::ReadWrite) || part.size() != offset || !part.seek(offset)
        || part.write(data) != data.size())
        throw RemoteError(QStringLiteral("无法写入文件 %1").arg(name));
    part.close();
    if (last) {
        QFile::remove(target);
        if (!part.rename(target))
            throw RemoteError(QStringLiteral("无法写入文件 %1").arg(name));
    }
    return {};
}

void Session::reply(qint64 id, QCborMap body)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    body.insert(Id, id);
    body.insert(QStringLiteral("ok"), true);
    m_socket->write(wire::encodeFrame(body));
    if (m_socket->bytesToWrite() > m_config.limits.maxBufferedOutput)
        closeWithReason(QStringLiteral("client does not read its answers"));
}

void Session::replyError(qint64 id, const QString &message)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    QCborMap body;
    body.insert(Id, id);
    body.insert(QStringLiteral("ok"), false);
    body.insert(QStringLiteral("error"), message);
    m_socket->write(wire::encodeFrame(body));
}

void Session::closeWithReason(const QString &reason)
{
    if (m_state == State::Closing && !m_socket)
        return;
    logLine(QStringLiteral("appserver: closing connection from %1: %2").arg(m_peer, reason));
    m_state = State::Closing;
    if (m_socket) {
        m_socket->abort();
    }
    shutdown();
}

void Session::shutdown()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_backend && m_transactionCount > 0) {
        // A client gone mid-transaction: undo its work now, so its locks go too.
        m_transactionCount = 0;
        try {
            m_backend->rollbackTransaction();
        } catch (const RemoteError &) {
        }
    }
    m_loginTimer.stop();
    m_idleTimer.stop();
    m_backend.reset();
    emit finished();
}
