#include "session.h"

#include "answers.h"
#include "clientwatch.h"
#include "commithold.h"
#include "remoteerror.h"
#include "resultbudget.h"

#include <QCborMap>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslSocket>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace
{

// What the socket object reads ahead of the session: beyond it a client's bytes stay
// in the system's buffers, and a client that sends on while its answers wait stalls.
constexpr qint64 ReadAheadBytes = 64 * 1024;
// How soon a session whose client's bytes found no room in the server's budget of
// unfinished requests looks again.
constexpr int ReadRetryMs = 20;
// The values a request holds beside its parameters' names and values: its fields, a
// schema step's changes.
constexpr qint64 ValuesBesideParams = 4096;

void logLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

// A client whose machine or network dies sends nothing more; probing the
// silent connection finds out, and the session ends, rolling back its work.
void enableKeepAlive(qintptr descriptor, int seconds)
{
    const int on = 1, interval = std::max(1, seconds / 3), probes = 3;
    const int fd = int(descriptor);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

} // namespace

QString Session::peerName(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

Session::Session(const PendingLogin::Handover &login, const ServerConfig &config,
                 CompanyShares &shares, SessionLedger &ledger)
    : m_config(config), m_shares(shares), m_shareHeld(login.company->name), m_ledger(ledger),
      m_login(login), m_reader(config.limits.maxFrame), m_idleTimer(this), m_frameTimer(this),
      m_readRetry(this), m_peer(login.peer)
{
    m_reader.setMaxValues(2 * config.limits.maxRequestParams + ValuesBesideParams);
    m_requestBounds = {config.limits.maxRequestParams, config.limits.maxFrame};
}

// A session the server stopped before its thread ran still holds its client's socket.
Session::~Session()
{
    delete m_login.socket;
}

void Session::openSocket()
{
    m_socket = std::exchange(m_login.socket, nullptr);
    m_socket->setParent(this);
    m_descriptor = m_socket->socketDescriptor();
    m_socket->setReadBufferSize(ReadAheadBytes);
    enableKeepAlive(m_descriptor, int(m_config.limits.keepAliveSeconds));
    connect(m_socket, &QTcpSocket::readyRead, this, &Session::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Session::shutdown);
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket)) {
        m_tls = true;
        connect(tls, &QSslSocket::errorOccurred, this, [this, tls](auto error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                closeWithReason(QStringLiteral("TLS: %1").arg(tls->errorString()));
        });
    }
}

void Session::start()
{
    openSocket();
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &Session::checkIdle);
    m_clock.start();
    // A frame that stops arriving would hold its part in memory until the idle limit.
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this,
            [this] { closeWithReason(QStringLiteral("frame not completed in time")); });
    m_readRetry.setSingleShot(true);
    m_readRetry.setInterval(ReadRetryMs);
    connect(&m_readRetry, &QTimer::timeout, this, &Session::onReadyRead);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        shutdown();
        return;
    }
    const CompanyConfig &company = *m_login.company;
    m_requestShare.moveTo(company.name);
    m_runner = std::make_unique<RequestRunner>(company, m_config);
    // A client that reconnects after losing this session's answer may ask the session to end.
    m_token = m_ledger.enter(company.name, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] { closeWithReason(QStringLiteral("its client gave it up and reconnected")); },
            Qt::QueuedConnection);
    });
    QCborMap body;
    body.insert(QStringLiteral("sig"), m_login.serverSignature);
    body.insert(wire::ProtocolField, wire::ProtocolVersion);
    body.insert(wire::SessionField, m_token);
    reply(m_login.loginId, body);
    armIdleTimers();
    // What the client sent behind its proof came with the socket.
    onReadyRead();
}

void Session::stop()
{
    closeWithReason(QStringLiteral("server stopping"));
}

// A client's bytes are read only while no request of its runs, and only as far as the
// next whole frame: a client that sends on while its result waits for it is not read
// from, and its requests wait in the network's buffers, not in the server's memory.
void Session::onReadyRead()
{
    if (m_state == State::Closing || m_running)
        return; // read once the request under way has answered
    bool completed = false;
    while (m_state != State::Closing) {
        std::optional<QCborMap> frame = m_reader.next();
        if (!frame && !m_reader.failed() && m_socket->bytesAvailable() > 0) {
            const qint64 room = m_requestShare.grant(
                m_reader.buffered(), std::min(m_socket->bytesAvailable(), ReadAheadBytes));
            if (room > 0) {
                m_reader.append(m_socket->read(room));
                continue;
            }
            // The budget is taken: the bytes wait where they are, unless no one waits
            // behind them any more.
            if (clientwatch::hungUp(int(m_descriptor))) {
                closeWithReason(QStringLiteral("client left part way through a request"));
                return;
            }
            m_readRetry.start();
        }
        if (!frame) {
            if (m_reader.failed())
                closeWithReason(m_reader.error());
            else if (m_reader.buffered() == 0)
                m_frameTimer.stop();
            else if (completed || !m_frameTimer.isActive())
                m_frameTimer.start(int(1000 * m_config.limits.frameTimeoutSeconds));
            return;
        }
        completed = true;
        m_requestShare.fit(m_reader.buffered());
        try {
            handle(parseRequest(*frame, m_requestBounds));
        } catch (const RequestRefused &e) {
            replyError(e.id, e.reason);
        } catch (const ProtocolError &e) {
            closeWithReason(e.reason);
        }
    }
}

void Session::handle(const Request &request)
{
    if (m_state == State::Closing)
        return;
    if (request.op == Op::Hello || request.op == Op::Login)
        throw ProtocolError{QStringLiteral("request '%1' after login").arg(request.opName)};
    run(request);
}

void Session::run(const Request &request)
{
    const clientwatch::Scope watch{int(m_descriptor)};
    const resultbudget::Scope budget(m_config.limits.maxResultBytes);
    m_running = true;
    const auto sendPiece = [this, id = request.id](const QByteArray &piece) {
        this->sendPiece(id, piece);
    };
    try {
        const commithold::Scope hold(request.op == Op::Commit && m_runner->inTransaction(),
                                     int(m_descriptor));
        reply(request.id,
              request.op == Op::Settle ? settle(request) : m_runner->run(request, sendPiece));
    } catch (const RemoteError &e) {
        replyError(request.id, e.message(), e.detail());
    } catch (const OperatorError &e) {
        replyError(request.id, e.message());
    } catch (const std::exception &e) {
        // A library's own words are for the log; the operator hears the server's.
        replyError(request.id, QStringLiteral("应用服务器内部出错，这项操作没有完成"),
                   QString::fromLocal8Bit(e.what()));
    }
    m_running = false;
    if (m_state == State::Closing) // the end came while the request ran
        shutdown();
    else
        armIdleTimers();
}

// The client lost another session of its company while that session's commit was out: the
// answer comes once that session is over, with how its last transaction ended.
QCborMap Session::settle(const Request &request)
{
    // Below the client's wait for an answer.
    constexpr int SettleWaitMs = 20000;
    const TransactionFate fate =
        request.bytes == m_token
            ? TransactionFate::Unknown
            : m_ledger.settle(m_shareHeld, request.bytes, commithold::settleWaitMs(SettleWaitMs),
                              clientwatch::clientGone);
    QCborMap body;
    body.insert(wire::settle::Fate, fate == TransactionFate::Committed    ? wire::settle::Committed
                                    : fate == TransactionFate::RolledBack ? wire::settle::RolledBack
                                    : fate == TransactionFate::Running    ? wire::settle::Running
                                                                          : wire::settle::Unknown);
    return body;
}

// One timer for the idle limits and the release of the database, not restarted by
// every request: a request only notes its time, and moves the timer forward when
// it must look sooner (a transaction began).
void Session::armIdleTimers()
{
    if (m_state != State::Ready)
        return;
    m_lastActivityMs = m_clock.elapsed();
    const qint64 checkAt = m_lastActivityMs + nextIdleCheckMs(0);
    if (!m_idleTimer.isActive() || checkAt < m_idleCheckAtMs)
        scheduleIdleCheck(checkAt);
}

// How long after a request, `idleMs` ago, the idle limits or the release are due.
qint64 Session::nextIdleCheckMs(qint64 idleMs) const
{
    const ServerLimits &l = m_config.limits;
    if (m_runner->inTransaction())
        return 1000 * l.transactionIdleTimeoutSeconds - idleMs;
    const qint64 release = 1000 * l.databaseReleaseSeconds;
    const qint64 idle = 1000 * l.idleTimeoutSeconds - idleMs;
    return idleMs < release ? std::min(idle, release - idleMs) : idle;
}

void Session::scheduleIdleCheck(qint64 atMs)
{
    m_idleCheckAtMs = atMs;
    m_idleTimer.start(int(std::max<qint64>(1, atMs - m_clock.elapsed())));
}

void Session::checkIdle()
{
    if (m_state != State::Ready)
        return;
    const qint64 idleMs = m_clock.elapsed() - m_lastActivityMs;
    const bool inTransaction = m_runner->inTransaction();
    const ServerLimits &l = m_config.limits;
    if (idleMs >= 1000 * (inTransaction ? l.transactionIdleTimeoutSeconds : l.idleTimeoutSeconds)) {
        closeWithReason(inTransaction ? QStringLiteral("transaction left open too long")
                                      : QStringLiteral("idle too long"));
        return;
    }
    if (!inTransaction && idleMs >= 1000 * l.databaseReleaseSeconds && m_runner->releaseDatabase())
        emit databaseReleased();
    scheduleIdleCheck(m_lastActivityMs + idleMs + nextIdleCheckMs(idleMs));
}

void Session::reply(qint64 id, QCborMap body)
{
    send(answers::done(id, std::move(body)));
}

void Session::replyError(qint64 id, const QString &message, const QString &detail)
{
    QCborMap body = answers::refused(id, message);
    // The text behind the operator's message (a database's, a library's) goes to both logs.
    if (!detail.isEmpty()) {
        logLine(QStringLiteral("appserver: %1 was told \"%2\": %3").arg(m_peer, message, detail));
        body.insert(QStringLiteral("detail"), detail);
    }
    send(body);
}

bool Session::writable()
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    // Answers pile up only when the client sends requests without reading.
    if (m_socket->bytesToWrite() > m_config.limits.maxBufferedOutput) {
        closeWithReason(QStringLiteral("client does not read its answers"));
        return false;
    }
    return true;
}

void Session::send(const QCborMap &message)
{
    if (writable())
        write(wire::encodeFrame(message));
}

void Session::write(QByteArrayView bytes)
{
    qint64 sent = 0;
    // Straight to the socket when nothing waits before it: handing it to the socket
    // object first wakes the event loop twice for every answer.
    if (!m_tls && m_socket->bytesToWrite() == 0)
        sent = std::max<qint64>(
            0, ::send(int(m_descriptor), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT));
    if (sent < bytes.size()) { // the rest when the client reads, or the error, as before
        m_socket->write(bytes.data() + sent, bytes.size() - sent);
        m_socket->flush();
    }
}

// A piece of a query's result. It goes out as it stands behind the head of its frame,
// a window at a time: the request goes on once the client has taken all but a window
// of what it was sent, so neither a frame nor the socket's buffer ever holds a copy of
// a large piece. A client that takes nothing for the frame time-out is closed.
void Session::sendPiece(qint64 id, const QByteArray &piece)
{
    // Within what a client may leave unread, so that one reading slowly stays.
    const qint64 window = std::min(ResultStream::PieceBytes, m_config.limits.maxBufferedOutput / 2);
    if (writable()) {
        write(wire::partFrameHead(id, piece.size()));
        for (qsizetype at = 0; at < piece.size() && waitUntilTaken(window); at += window)
            write(QByteArrayView(piece).sliced(at, std::min<qint64>(window, piece.size() - at)));
        waitUntilTaken(window);
    }
    if (m_state == State::Closing || m_socket->state() != QAbstractSocket::ConnectedState)
        throw StatementStopped();
}

// True once the client has taken all but `window` of what it was sent; false when it
// is gone, or took nothing for the frame time-out.
bool Session::waitUntilTaken(qint64 window)
{
    const qint64 timeoutMs = 1000 * m_config.limits.frameTimeoutSeconds;
    QDeadlineTimer deadline(timeoutMs);
    for (qint64 unsent = unsentBytes(); unsent > window;) {
        if (m_state == State::Closing || m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        if (deadline.hasExpired()) {
            closeWithReason(QStringLiteral("client does not read its answers"));
            return false;
        }
        m_socket->waitForBytesWritten(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        if (const qint64 now = unsentBytes(); now < unsent) {
            unsent = now;
            deadline.setRemainingTime(timeoutMs);
        }
    }
    return m_state != State::Closing && m_socket->state() == QAbstractSocket::ConnectedState;
}

qint64 Session::unsentBytes() const
{
    const auto *tls = qobject_cast<const QSslSocket *>(m_socket);
    return m_socket->bytesToWrite() + (tls ? tls->encryptedBytesToWrite() : 0);
}

void Session::closeWithReason(const QString &reason)
{
    if (m_finished || (m_running && m_state == State::Closing))
        return;
    logLine(QStringLiteral("appserver: closing connection from %1: %2").arg(m_peer, reason));
    m_state = State::Closing;
    if (m_socket)
        m_socket->abort();
    shutdown();
}

void Session::shutdown()
{
    if (m_finished)
        return;
    m_state = State::Closing;
    // The request under way still uses its runner: it finds its client gone and ends.
    if (m_running)
        return;
    m_finished = true;
    m_idleTimer.stop();
    m_frameTimer.stop();
    m_readRetry.stop();
    if (m_runner && m_runner->inTransaction())
        logLine(QStringLiteral("appserver: rolling back the open transaction of %1").arg(m_peer));
    // A client gone mid-transaction: its work is undone now, so its locks go too.
    const TransactionFate fate = m_runner ? m_runner->lastFate() : TransactionFate::RolledBack;
    m_runner.reset();
    if (!m_token.isEmpty())
        m_ledger.left(m_token, fate);
    if (!m_shareHeld.isEmpty())
        m_shares.giveBack(std::exchange(m_shareHeld, QString()));
    emit finished();
}
