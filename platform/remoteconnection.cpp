#include "remoteconnection.h"

#include "databaseproblem.h"

#include "secretproof.h"
#include "serverwait.h"
#include "wireformat.h"
#include "writecheck.h"

#include <QCborArray>
#include <QCborMap>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr qint64 MaxAnswerFrame = 1024LL * 1024 * 1024;
constexpr qint64 UploadChunk = 256 * 1024;
// What a server may ask of the key derivation: more would let a false server
// exhaust this machine.
constexpr quint64 MaxArgonOps = 16;
constexpr quint64 MaxArgonMemory = 1024ULL * 1024 * 1024;

// The pin as raw digest bytes: hex digits, in either case, with or without
// colons between the pairs.
QByteArray pinDigest(const QByteArray &pin)
{
    QByteArray hex = pin.trimmed();
    hex.replace(':', QByteArray());
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!hexDigits.match(QString::fromLatin1(hex)).hasMatch())
        return {};
    return QByteArray::fromHex(hex);
}

// An integer of the server's answer; anything else counts as 0.
qint64 integerIn(const QCborMap &answer, const char *key)
{
    const QCborValue v = answer.value(QLatin1String(key));
    return v.isInteger() ? v.toInteger() : 0;
}

QByteArray certificateDigest(const QSslCertificate &certificate)
{
    return QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256);
}

// What went wrong on the network, in the operator's words.
QString socketProblem(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("应用服务器没有运行或拒绝连接");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("应用服务器关闭了连接");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到应用服务器的地址");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("等待应用服务器的回答超时");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("网络故障");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("加密连接握手失败");
    default:
        return QStringLiteral("网络错误");
    }
}

// The channel broke in the middle of a request; the request may or may not have
// reached the server.
class ConnectionLost : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// The connection stood but the answer did not come within the limit: the limit is spent, so
// nothing is tried again, and the operator hears that the server did not answer, not that the
// program could not reach it.
class AnswerLate : public ConnectionLost
{
public:
    using ConnectionLost::ConnectionLost;
};

// Requests that can be sent again after a broken connection without doing twice
// what they do.
bool repeatable(const QString &op)
{
    return op == wire::op::Query || op == wire::op::Ping || op == wire::op::Download ||
           op == wire::op::Settle;
}

// What the operator is told the program waits for, when an answer takes long.
QString waitingFor(const QString &op, bool inTransaction)
{
    if (op == wire::op::Hello || op == wire::op::Login)
        return QStringLiteral("正在连接应用服务器，请稍候……");
    if (op == wire::op::Settle)
        return RemoteConnection::lostCommitWaitText();
    if (op == wire::op::Download || op == wire::op::Upload || op == wire::op::Delete)
        return QStringLiteral("正在与应用服务器传送文件，请稍候……");
    if (op == wire::op::Plugin || op == wire::op::Upgrade)
        return QStringLiteral("正在等待应用服务器完成操作，请稍候……");
    if (op == wire::op::Ping)
        return QStringLiteral("正在等待应用服务器回答，请稍候……");
    if (op == wire::op::Query && !inTransaction)
        return QStringLiteral("正在等待应用服务器查询数据，请稍候……");
    return QStringLiteral("正在等待应用服务器保存数据，请稍候……");
}

// Marks the connection as waiting for an answer while it lives; marks nest.
class WaitingMark
{
public:
    explicit WaitingMark(bool &waiting) : m_waiting(waiting), m_before(waiting)
    {
        m_waiting = true;
    }
    ~WaitingMark() { m_waiting = m_before; }
    WaitingMark(const WaitingMark &) = delete;
    WaitingMark &operator=(const WaitingMark &) = delete;

private:
    bool &m_waiting;
    bool m_before;
};
} // namespace

// The socket and the frames on it, used synchronously.
class RemoteConnection::Channel
{
public:
    explicit Channel(int timeoutMs) : m_reader(MaxAnswerFrame), m_timeoutMs(timeoutMs) {}

    void connectTo(const ConnectionOptions &options)
    {
        m_what = waitingFor(wire::op::Hello, false);
        if (options.usesTls())
            connectEncrypted(options);
        else
            m_socket.connectToHost(options.host, options.port);
        // A server that went away refuses at once; one that stopped answering may not even
        // take the connection, and is given up within the limit as any silent server.
        const bool settled = serverwait::await(
            [&](int slice) {
                return m_socket.waitForConnected(slice) ||
                       m_socket.state() == QAbstractSocket::UnconnectedState;
            },
            m_timeoutMs, m_what);
        if (!settled || !stillConnected()) {
            const QAbstractSocket::SocketError error =
                settled ? m_socket.error() : QAbstractSocket::SocketTimeoutError;
            const QString detail = settled ? m_socket.errorString() : QStringLiteral("timed out");
            m_socket.abort();
            throw RemoteError(QStringLiteral("无法连接应用服务器 %1:%2：%3")
                                  .arg(options.host)
                                  .arg(options.port)
                                  .arg(socketProblem(error)),
                              detail);
        }
        if (options.usesTls())
            awaitEncryption(options);
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        watchLiveness();
        if (!options.usesTls())
            takeOverPlainSocket();
    }

    ~Channel() { close(); }

    // Waits for the answer up to `answerTimeoutMs`; writing keeps the usual limit.
    // Pieces of a result before it go to `pieces`.
    // `what` says what the operator waits for when the answer takes long.
    QCborMap roundTrip(const QCborMap &request, int answerTimeoutMs, wire::ResultReader *pieces,
                       const QString &what)
    {
        m_what = what;
        send(wire::encodeFrame(request));
        for (;;) {
            if (std::optional<QCborMap> frame = m_reader.next()) {
                const QCborValue piece = frame->value(QStringLiteral("part"));
                if (piece.isUndefined())
                    return *frame;
                if (!pieces ||
                    frame->value(QStringLiteral("id")) != request.value(QStringLiteral("id")) ||
                    !pieces->addPiece(piece.toByteArray()))
                    throw ConnectionLost(QStringLiteral("应用服务器的回答无法识别"),
                                         QStringLiteral("unexpected piece of a result"));
                continue;
            }
            if (m_reader.failed())
                throw ConnectionLost(QStringLiteral("应用服务器的回答无法识别"), m_reader.error());
            receive(answerTimeoutMs);
        }
    }

    bool isOpen() const
    {
        return m_plain >= 0 || m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // Whether the server is still there between requests: a server that went away
    // (restarted, closed an idle session) has closed the socket by now, and one
    // that sent something unasked is in no state to answer a request either.
    bool stillOpen()
    {
        if (!isOpen())
            return false;
        if (m_plain >= 0) {
            char byte = 0;
            if (::recv(m_plain, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
                (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            close();
            return false;
        }
        m_socket.waitForReadyRead(0);
        if (isOpen() && m_socket.bytesAvailable() == 0)
            return true;
        m_socket.abort();
        return false;
    }

    void close()
    {
        if (m_plain >= 0)
            ::close(m_plain);
        m_plain = -1;
        m_socket.abort();
    }

private:
    // A plain connection is written and read here directly, a request in one system call
    // and its answer mostly in two: the socket classes' buffers and notifiers cost a round
    // trip more calls than the server's answer takes. The socket object gives up a copy of
    // its descriptor, so that its event handling never reads what an answer needs.
    void takeOverPlainSocket()
    {
        m_plain = ::fcntl(int(m_socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (m_plain < 0)
            fail();
        m_socket.abort();
    }

    void send(const QByteArray &frame)
    {
        if (m_plain < 0) {
            m_socket.write(frame);
            while (m_socket.bytesToWrite() > 0) {
                if (!serverwait::await(
                        [&](int slice) {
                            return m_socket.waitForBytesWritten(slice) ||
                                   m_socket.bytesToWrite() == 0 || !stillConnected();
                        },
                        m_timeoutMs, m_what) ||
                    !stillConnected())
                    fail();
            }
            return;
        }
        for (qsizetype sent = 0; sent < frame.size();) {
            const ssize_t n = ::send(m_plain, frame.constData() + sent, size_t(frame.size() - sent),
                                     MSG_NOSIGNAL);
            if (n > 0)
                sent += n;
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                awaitPlain(POLLOUT, m_timeoutMs);
            else if (errno != EINTR)
                failPlain(QAbstractSocket::RemoteHostClosedError, errno);
        }
    }

    // Reads what has come, waiting up to `timeoutMs` for the first of it.
    void receive(int timeoutMs)
    {
        if (m_plain < 0) {
            // The socket reads by itself while the program's events run.
            if (!serverwait::await(
                    [&](int slice) {
                        return m_socket.bytesAvailable() > 0 || m_socket.waitForReadyRead(slice) ||
                               !stillConnected();
                    },
                    timeoutMs, m_what)) {
                if (stillConnected())
                    lose(QAbstractSocket::SocketTimeoutError, QStringLiteral("timed out"));
                fail();
            }
            if (m_socket.bytesAvailable() == 0)
                fail();
            serverwait::heard();
            m_reader.append(m_socket.readAll());
            return;
        }
        awaitPlain(POLLIN, timeoutMs);
        for (;;) {
            const ssize_t n = ::recv(m_plain, m_received.data(), size_t(m_received.size()), 0);
            if (n > 0) {
                serverwait::heard();
                m_reader.append(m_received.first(n));
                if (n < m_received.size())
                    return;
            } else if (n == 0) {
                failPlain(QAbstractSocket::RemoteHostClosedError, 0);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return;
            } else if (errno != EINTR) {
                failPlain(QAbstractSocket::RemoteHostClosedError, errno);
            }
        }
    }

    void awaitPlain(short events, int timeoutMs)
    {
        const bool ready = serverwait::await(
            [&](int slice) {
                pollfd p{m_plain, events, 0};
                int n = 0;
                do
                    n = ::poll(&p, 1, slice);
                while (n < 0 && errno == EINTR);
                if (n < 0)
                    failPlain(QAbstractSocket::NetworkError, errno);
                return n > 0;
            },
            timeoutMs, m_what);
        if (!ready)
            failPlain(QAbstractSocket::SocketTimeoutError, 0);
    }

    bool stillConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    [[noreturn]] void failPlain(QAbstractSocket::SocketError error, int systemError)
    {
        const QString detail =
            systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                        : QString::fromLatin1(error == QAbstractSocket::SocketTimeoutError
                                                  ? "timed out"
                                                  : "closed by the server");
        lose(error, detail);
    }

    // A server whose machine or network dies answers nothing more, not even a long
    // call's end: probing the silent connection finds out within a minute or two.
    void watchLiveness()
    {
        m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        const int fd = int(m_socket.socketDescriptor());
        const int idle = 60, interval = 20, probes = 3;
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    }

    void connectEncrypted(const ConnectionOptions &options)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket.setSslConfiguration(tls);
        m_pin = pinDigest(options.pinnedCertificateSha256);
        if (!options.pinnedCertificateSha256.isEmpty() && m_pin.isEmpty())
            throw RemoteError(QStringLiteral("应用服务器证书的指纹格式不正确"));
        // With a pin the digest decides: errors of trust (self-signed, another
        // host name) are set aside for the pinned certificate and no other.
        QObject::connect(&m_socket, &QSslSocket::sslErrors, &m_socket,
                         [this](const QList<QSslError> &errors) {
                             m_sslErrors = errors;
                             if (!m_pin.isEmpty() && pinMatches())
                                 m_socket.ignoreSslErrors();
                         });
        m_socket.connectToHostEncrypted(options.host, options.port);
    }

    void awaitEncryption(const ConnectionOptions &options)
    {
        const bool settled = serverwait::await(
            [&](int slice) { return m_socket.waitForEncrypted(slice) || !stillConnected(); },
            m_timeoutMs, m_what);
        if (!settled || !m_socket.isEncrypted()) {
            QString reason =
                socketProblem(settled ? m_socket.error() : QAbstractSocket::SocketTimeoutError);
            if (!m_pin.isEmpty() && !m_socket.peerCertificate().isNull() && !pinMatches())
                reason = QStringLiteral("证书与设定的指纹不符");
            else if (!m_sslErrors.isEmpty())
                reason = QStringLiteral("证书不被信任");
            const QString detail =
                m_sslErrors.isEmpty() ? m_socket.errorString() : m_sslErrors.first().errorString();
            m_socket.abort();
            throw RemoteError(QStringLiteral("无法与应用服务器 %1:%2 建立加密连接：%3")
                                  .arg(options.host)
                                  .arg(options.port)
                                  .arg(reason),
                              detail);
        }
        if (!m_pin.isEmpty() && !pinMatches()) {
            m_socket.abort();
            throw RemoteError(QStringLiteral("应用服务器的证书与设定的指纹不符"));
        }
    }

    bool pinMatches() const
    {
        return secretproof::equalConstantTime(certificateDigest(m_socket.peerCertificate()), m_pin);
    }

    [[noreturn]] void fail() { lose(m_socket.error(), m_socket.errorString()); }

    [[noreturn]] void lose(QAbstractSocket::SocketError error, const QString &detail)
    {
        close();
        if (error == QAbstractSocket::SocketTimeoutError)
            throw AnswerLate(RemoteConnection::lateAnswerMessage(), detail);
        throw ConnectionLost(QStringLiteral("与应用服务器的连接中断：%1").arg(socketProblem(error)),
                             detail);
    }

    QSslSocket m_socket;
    QString m_what;
    int m_plain = -1;
    QByteArray m_received{64 * 1024, Qt::Uninitialized};
    wire::FrameReader m_reader;
    int m_timeoutMs;
    QByteArray m_pin;
    QList<QSslError> m_sslErrors;
};

RemoteConnection::RemoteConnection() = default;

RemoteConnection::~RemoteConnection() = default;

void RemoteConnection::open(const ConnectionOptions &options)
{
    refuseWhileWaiting();
    close();
    m_options = options;
    connectChannel();
    m_opened = true;
}

// A crowd of sockets at the server may take this connection's place while the keys are
// derived, a good part of a second: a new connection, with the keys derived already (the
// derivation keeps them), logs in at once.
void RemoteConnection::connectChannel()
{
    // The connection, the login and a second try of them hold the one answer limit; the end of
    // the wait, where the program's events run once more, still counts as waiting.
    const WaitingMark waiting(m_waiting);
    const serverwait::Scope wait(waitingFor(wire::op::Hello, false));
    for (bool mayRetry = true;; mayRetry = false) {
        m_channel = std::make_unique<Channel>(m_options.timeoutMs);
        try {
            m_channel->connectTo(m_options);
            authenticate();
            return;
        } catch (const AnswerLate &late) {
            m_channel.reset();
            throw NoAnswerInTime(late.message(), late.detail());
        } catch (const ConnectionLost &) {
            m_channel.reset();
            if (!mayRetry)
                throw;
        } catch (...) {
            m_channel.reset();
            throw;
        }
    }
}

void RemoteConnection::authenticate()
{
    const QByteArray clientNonce = secretproof::randomBytes(32);
    QCborMap hello;
    hello.insert(QStringLiteral("conn"), m_options.connectionName.trimmed());
    hello.insert(QStringLiteral("nonce"), clientNonce);
    QCborMap challenge = exchange(wire::op::Hello, hello);
    const QByteArray serverNonce = challenge.value(QStringLiteral("nonce")).toByteArray();
    const quint64 ops = quint64(integerIn(challenge, "ops"));
    const quint64 memory = quint64(integerIn(challenge, "mem"));
    if (ops > MaxArgonOps || memory > MaxArgonMemory)
        throw RemoteError(QStringLiteral("应用服务器的登录要求无法满足"));
    secretproof::ClientKeys keys = secretproof::deriveKeys(
        m_options.secret, challenge.value(QStringLiteral("salt")).toByteArray(), ops, memory);
    if (keys.clientKey.isEmpty())
        throw RemoteError(QStringLiteral("应用服务器的登录要求无法满足"));
    const QByteArray message =
        secretproof::authMessage(m_options.connectionName, clientNonce, serverNonce);
    QCborMap login;
    login.insert(QStringLiteral("proof"), secretproof::clientProof(keys, message));
    QCborMap answer = exchange(wire::op::Login, login);
    // The server proves in turn that it knows the company's verifier.
    if (!secretproof::equalConstantTime(answer.value(QStringLiteral("sig")).toByteArray(),
                                        secretproof::serverSignature(keys.serverKey, message)))
        throw RemoteError(QStringLiteral("应用服务器的身份无法确认"));
    // A server that tells no version speaks the first one.
    const QCborValue version = answer.value(wire::ProtocolField);
    m_serverProtocol = version.isInteger() ? int(version.toInteger()) : 1;
    m_session = answer.value(wire::SessionField).toByteArray();
}

void RemoteConnection::close()
{
    refuseWhileWaiting();
    if (m_channel)
        m_channel->close();
    m_channel.reset();
    m_opened = false;
    m_serverProtocol = 0;
    m_session.clear();
    m_lostSession.clear();
    m_transactionCount = 0;
    m_transactionLost = false;
}

bool RemoteConnection::isOpen() const
{
    return m_channel && m_channel->isOpen();
}

void RemoteConnection::refuseWhileWaiting() const
{
    if (m_waiting)
        throw ConnectionBusy(QStringLiteral("正在等待应用服务器回答上一个请求，请稍后再试。"),
                             QStringLiteral("a request while the connection waits for an answer"));
}

QString RemoteConnection::transactionLostMessage()
{
    return QStringLiteral("与应用服务器的连接中断，这次保存没有完成，所做的修改都没有保存。"
                          "请重新操作。");
}

QString RemoteConnection::lostCommitWaitText()
{
    return QStringLiteral("连接中断，正在查询刚才的保存是否完成……");
}

QString RemoteConnection::lateAnswerMessage()
{
    return QStringLiteral("应用服务器在限定的时间内没有回答（连接没有中断），这次操作可能没有完成，"
                          "请查看后再试。");
}

QString RemoteConnection::lateRolledBackMessage()
{
    return QStringLiteral(
        "应用服务器在限定的时间内没有回答，这次保存没有完成，所做的修改都没有保存。"
        "请重新操作。");
}

QString RemoteConnection::mayNotBeDoneMessage()
{
    return QStringLiteral("与应用服务器的连接中断，这次操作可能没有完成，请查看后再试。");
}

QCborMap RemoteConnection::request(const QString &op, QCborMap body, wire::ResultReader *pieces)
{
    refuseWhileWaiting();
    if (m_transactionLost)
        throw RemoteError(transactionLostMessage());
    // The request, the connection made again for it and its second try hold the one answer
    // limit: the operator waits that long for the server at most, whatever it takes. The end of
    // the wait, where the program's events run once more, still counts as waiting.
    const WaitingMark waiting(m_waiting);
    const serverwait::Scope wait(waitingFor(op, m_transactionCount > 0));
    for (int attempt = 0;; ++attempt) {
        if (!m_channel || !m_channel->stillOpen())
            reconnect();
        try {
            return exchange(op, body, pieces);
        } catch (const AnswerLate &late) {
            // The limit is spent: nothing is tried again. The outermost commit may have been
            // done before the limit ran out; a transaction's other request leaves it lost
            // (the connection is closed, so the server rolls it back).
            if (op == wire::op::Commit && m_transactionCount == 1) {
                m_transactionCount = 0;
                m_lostSession = m_session;
                throw CommitUnanswered(late.message(), late.detail(), CommitUnanswered::Late);
            }
            if (m_transactionCount > 0)
                m_transactionLost = true;
            throw NoAnswerInTime(late.message(), late.detail());
        } catch (const ConnectionLost &lost) {
            qWarning("connection to the application server lost: %s", qPrintable(lost.detail()));
            if (op == wire::op::Commit && m_transactionCount == 1) {
                // The outermost commit went out: the server may have done it before the
                // connection broke. The transaction is over either way.
                m_transactionCount = 0;
                m_lostSession = m_session;
                throw CommitUnanswered(mayNotBeDoneMessage(), lost.detail());
            }
            if (m_transactionCount > 0) {
                // The server has rolled the transaction back; nothing more of it may
                // run, on this connection or a new one, until the caller unwinds it.
                m_transactionLost = true;
                throw RemoteError(transactionLostMessage(), lost.detail());
            }
            if (!repeatable(op))
                throw RemoteError(mayNotBeDoneMessage(), lost.detail());
            if (attempt > 0)
                throw;
        }
    }
}

// A connection that went away while no transaction was open is made again, with
// the same company login; the operator's login lives in the program and stays.
void RemoteConnection::reconnect()
{
    m_channel.reset();
    if (!m_opened)
        throw RemoteError(QStringLiteral("没有连接应用服务器"));
    if (m_transactionCount > 0) {
        m_transactionLost = true;
        throw RemoteError(transactionLostMessage());
    }
    connectChannel();
}

QCborMap RemoteConnection::exchange(const QString &op, QCborMap body, wire::ResultReader *pieces)
{
    const qint64 id = m_nextId++;
    body.insert(QStringLiteral("op"), op);
    body.insert(QStringLiteral("id"), id);
    if (pieces)
        *pieces = wire::ResultReader(); // the pieces of a broken try count for nothing
    QCborMap answer;
    try {
        // While the answer is awaited the program's events may run (see serverwait): none of
        // them may send a request of its own on this connection before the answer is in.
        const WaitingMark waiting(m_waiting);
        m_unanswered.start();
        answer = m_channel->roundTrip(
            body, op == wire::op::Plugin ? m_options.longCallTimeoutMs : m_options.timeoutMs,
            pieces, waitingFor(op, m_transactionCount > 0));
    } catch (const ConnectionLost &) {
        m_channel.reset();
        throw;
    }
    m_unanswered.invalidate();
    // An error comes first: the server may refuse before it reads a request
    // (too many connections) and then answers no particular one.
    // The database's own text goes to the log and stays with the error as its detail.
    if (!answer.value(QStringLiteral("ok")).toBool()) {
        const QString error = answer.value(QStringLiteral("error")).toString();
        const QString detail = answer.value(QStringLiteral("detail")).toString();
        if (isChineseText(error)) {
            if (!detail.isEmpty())
                qWarning("application server: %s (%s)", qPrintable(error), qPrintable(detail));
            throw RemoteError(error, detail);
        }
        qWarning("application server: %s", qPrintable(error));
        throw RemoteError(databaseProblem(error), error);
    }
    if (integerIn(answer, "id") != id)
        throw RemoteError(QStringLiteral("应用服务器的回答次序错误"));
    return answer;
}

namespace
{
QCborMap statement(const QString &sql, const SqlParams &params)
{
    QCborMap body;
    body.insert(QStringLiteral("sql"), sql);
    body.insert(QStringLiteral("params"), wire::encodeParams(params));
    return body;
}
} // namespace

ResultSet RemoteConnection::query(const QString &sql, const SqlParams &params)
{
    writecheck::check(*this, sql);
    wire::ResultReader result;
    QCborMap answer = request(wire::op::Query, statement(sql, params), &result);
    if (!result.finish(answer.value(QStringLiteral("result")).toByteArray()) ||
        result.rowCount() != integerIn(answer, "rowCount"))
        throw RemoteError(QStringLiteral("应用服务器的查询结果无法识别"));
    return result.take();
}

ExecResult RemoteConnection::exec(const QString &sql, const SqlParams &params)
{
    writecheck::check(*this, sql);
    QCborMap answer = request(wire::op::Exec, statement(sql, params));
    ExecResult r;
    r.rowsAffected = integerIn(answer, "affected");
    r.newId = wire::decodeValue(answer.value(QStringLiteral("newId")));
    return r;
}

ProcResult RemoteConnection::callProc(const QString &name, const SqlParams &params)
{
    writecheck::check(*this, writecheck::Request::Procedure, name);
    QCborMap body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("params"), wire::encodeParams(params));
    QCborMap answer = request(wire::op::Proc, body);
    ProcResult r;
    r.outputs = wire::decodeParams(answer.value(QStringLiteral("outputs")).toMap());
    r.returnValue = integerIn(answer, "ret");
    return r;
}

int RemoteConnection::begin()
{
    // Refused before the count below could take it for a begin the server refused.
    refuseWhileWaiting();
    try {
        QCborMap answer = request(wire::op::Begin, {});
        return m_transactionCount = int(integerIn(answer, "count"));
    } catch (const RemoteError &) {
        // A begin the server refused leaves a failed transaction there, which the caller's
        // rollback ends; nothing of it is open where the connection broke.
        if (isOpen() && !m_transactionLost)
            ++m_transactionCount;
        throw;
    }
}

int RemoteConnection::commit()
{
    if (m_transactionCount == 0)
        return 0;
    QCborMap answer = request(wire::op::Commit, {});
    return m_transactionCount = int(integerIn(answer, "count"));
}

int RemoteConnection::rollback()
{
    refuseWhileWaiting();
    if (m_transactionCount == 0)
        return 0;
    if (!m_transactionLost) {
        try {
            QCborMap answer = request(wire::op::Rollback, {});
            return m_transactionCount = int(integerIn(answer, "count"));
        } catch (const RemoteError &) {
            // A rollback that finds the session ended (the server gave up the silent
            // transaction, or went away) is done all the same; anything else is not.
            if (!m_transactionLost)
                throw;
        }
    }
    // Rolled back by the server already: only the caller's count unwinds, and the next
    // request after it makes a new connection.
    m_transactionLost = --m_transactionCount > 0;
    return m_transactionCount;
}

QVariantMap RemoteConnection::pluginCall(const QString &plugin, const QVariantMap &params)
{
    // A restore puts a backup in the company's place; the other plug-ins work on files, on
    // the backup of a company and on which database the session uses.
    if (plugin.trimmed().compare(QLatin1String("restore"), Qt::CaseInsensitive) == 0)
        writecheck::check(*this, writecheck::Request::WholeCompany, plugin);
    QCborMap body;
    body.insert(QStringLiteral("name"), plugin);
    body.insert(QStringLiteral("params"), wire::encodeParams(params));
    QCborMap answer = request(wire::op::Plugin, body);
    return wire::decodeParams(answer.value(QStringLiteral("params")).toMap());
}

void RemoteConnection::download(const QString &serverName, const QString &localPath,
                                const TransferProgress &progress)
{
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RemoteError(QStringLiteral("无法写入本地文件 %1").arg(localPath));
    qint64 done = 0, total = 0;
    do {
        QCborMap body;
        body.insert(QStringLiteral("name"), serverName);
        body.insert(QStringLiteral("offset"), done);
        QCborMap answer = request(wire::op::Download, body);
        total = integerIn(answer, "total");
        const QByteArray data = answer.value(QStringLiteral("data")).toByteArray();
        if (file.write(data) != data.size())
            throw RemoteError(QStringLiteral("无法写入本地文件 %1").arg(localPath));
        done += data.size();
        if (progress)
            progress(done, total);
        if (data.isEmpty() && done < total)
            throw RemoteError(QStringLiteral("下载中断：%1").arg(serverName));
    } while (done < total);
}

void RemoteConnection::upload(const QString &localPath, const QString &serverName,
                              const TransferProgress &progress)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw RemoteError(QStringLiteral("无法读取本地文件 %1").arg(localPath));
    const qint64 total = file.size();
    qint64 done = 0;
    do {
        const QByteArray data = file.read(UploadChunk);
        QCborMap body;
        body.insert(QStringLiteral("name"), serverName);
        body.insert(QStringLiteral("offset"), done);
        body.insert(QStringLiteral("data"), data);
        body.insert(QStringLiteral("last"), done + data.size() >= total);
        request(wire::op::Upload, body);
        done += data.size();
        if (progress)
            progress(done, total);
    } while (done < total);
}

void RemoteConnection::deleteFile(const QString &serverName)
{
    QCborMap body;
    body.insert(QStringLiteral("name"), serverName);
    request(wire::op::Delete, body);
}

RemoteConnection::UpgradeAnswer RemoteConnection::upgrade(const QCborArray &changes)
{
    // An older server would take the request for a broken frame and drop the connection.
    if (m_opened && m_serverProtocol < wire::FirstVersionWithUpgrade)
        throw RemoteError(QStringLiteral("应用服务器的版本较旧，不能升级数据库结构。"
                                         "请先升级应用服务器。"));
    writecheck::check(*this, writecheck::Request::WholeCompany, QStringLiteral("schema upgrade"));
    QCborMap body;
    body.insert(wire::upgrade::Changes, changes);
    const QCborMap answer = request(wire::op::Upgrade, body);
    return {answer.value(wire::upgrade::Applied).toBool(),
            answer.value(wire::upgrade::Failure).toString()};
}

RemoteConnection::LostCommit RemoteConnection::settleLostCommit(const QByteArray &session)
{
    refuseWhileWaiting();
    if (session.isEmpty())
        return LostCommit::Unknown;
    if (!m_channel || !m_channel->stillOpen())
        reconnect();
    // A server put back to an older version would take the request for a broken frame.
    if (m_serverProtocol < wire::FirstVersionWithSettle)
        return LostCommit::Unknown;
    QCborMap body;
    body.insert(wire::SessionField, session);
    const QString fate = request(wire::op::Settle, body).value(wire::settle::Fate).toString();
    if (fate == wire::settle::Committed)
        return LostCommit::Committed;
    if (fate == wire::settle::RolledBack)
        return LostCommit::RolledBack;
    if (fate == wire::settle::Running)
        return LostCommit::Running;
    return LostCommit::Unknown;
}

qint64 RemoteConnection::unansweredForMs() const
{
    return m_unanswered.isValid() ? m_unanswered.elapsed() : 0;
}

int RemoteConnection::ping()
{
    QElapsedTimer timer;
    timer.start();
    request(wire::op::Ping, {});
    return int(timer.elapsed());
}
