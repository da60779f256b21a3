#include "pendinglogin.h"

#include "answers.h"
#include "logindeadlines.h"
#include "session.h"

#include <QFileInfo>
#include <QSslSocket>
#include <QTimer>
#include <QtEndian>
#include <cstdio>
#include <unistd.h>

namespace
{

// How soon a client whose bytes found no room in the server's budget of unfinished requests
// is read again.
constexpr int ReadRetryMs = 20;
constexpr qint64 FrameHeadBytes = 4;

void logLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

} // namespace

PendingLogin::PendingLogin(const ServerConfig &config, AddressLoginThrottle &throttle,
                           CompanyShares &shares, LoginDeadlines &deadlines,
                           const std::optional<QSslConfiguration> &tls, QObject *parent)
    : QObject(parent), m_config(config), m_throttle(throttle), m_shares(shares),
      m_deadlines(deadlines), m_tls(tls), m_reader(config.limits.maxFrameBeforeLogin),
      m_handshake(config)
{
}

PendingLogin::~PendingLogin()
{
    m_deadlines.cancel(this);
}

bool PendingLogin::open(qintptr socketDescriptor)
{
    m_socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!m_socket->setSocketDescriptor(socketDescriptor)) {
        ::close(int(socketDescriptor));
        m_state = State::Over;
        return false;
    }
    m_peer = Session::peerName(m_socket->peerAddress());
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The system's buffers hold what a client sends beyond its frame before login.
    m_socket->setReadBufferSize(FrameHeadBytes + m_config.limits.maxFrameBeforeLogin);
    connect(m_socket, &QTcpSocket::readyRead, this, &PendingLogin::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &PendingLogin::finish);
    // The handshake, TLS included, must be over in time, and its hello come sooner: a
    // socket that says nothing is cheap to wait out.
    m_startedMs = m_deadlines.now();
    const ServerLimits &l = m_config.limits;
    m_deadlines.schedule(this, m_startedMs + std::min(l.helloTimeoutMs, l.loginTimeoutMs));
    if (auto *tls = qobject_cast<QSslSocket *>(m_socket)) {
        tls->setSslConfiguration(*m_tls);
        connect(tls, &QSslSocket::errorOccurred, this, [this, tls](auto error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                closeWithReason(QStringLiteral("TLS: %1").arg(tls->errorString()));
        });
        tls->startServerEncryption();
    }
    return true;
}

void PendingLogin::giveWay()
{
    closeWithReason(QStringLiteral("its place given to another client logging in"));
}

void PendingLogin::deadlinePassed()
{
    switch (m_state) {
    case State::AwaitHello:
    case State::AwaitProof:
        closeWithReason(QStringLiteral("login not completed in time"));
        return;
    case State::CheckingProof:
        checkProof();
        return;
    case State::Refusing:
        sendRefusal();
        return;
    case State::Closing: // a refused client that does not take its answer
        m_socket->abort();
        finish();
        return;
    case State::HandingOver:
    case State::Over:
        return;
    }
}

// The hello and the proof are read a frame at a time, and no further: what the client
// sends after its proof stays in the socket for its session.
void PendingLogin::onReadyRead()
{
    while (m_state == State::AwaitHello || m_state == State::AwaitProof) {
        if (std::optional<QCborMap> frame = m_reader.next()) {
            m_frameBytes = 0;
            m_requestShare.fit(m_reader.buffered());
            handle(*frame);
            continue;
        }
        if (m_reader.failed()) {
            closeWithReason(m_reader.error());
            return;
        }
        const qint64 wanted =
            std::min(bytesOfFrame() - m_reader.buffered(), m_socket->bytesAvailable());
        if (wanted <= 0)
            return;
        const qint64 room = m_requestShare.grant(m_reader.buffered(), wanted);
        if (room <= 0) {
            QTimer::singleShot(ReadRetryMs, this, &PendingLogin::onReadyRead);
            return;
        }
        m_reader.append(m_socket->read(room));
    }
}

// The bytes of the frame under way, its head included: the head first, then what it tells.
qint64 PendingLogin::bytesOfFrame()
{
    if (m_frameBytes > 0)
        return m_frameBytes;
    if (m_reader.buffered() > 0 || m_socket->bytesAvailable() < FrameHeadBytes)
        return FrameHeadBytes;
    const QByteArray head = m_socket->peek(FrameHeadBytes);
    // One over the limit is enough for the reader to refuse it.
    const qint64 length = std::min<qint64>(qFromBigEndian<quint32>(head.constData()),
                                           m_config.limits.maxFrameBeforeLogin + 1);
    m_frameBytes = FrameHeadBytes + length;
    return m_frameBytes;
}

void PendingLogin::handle(const QCborMap &frame)
{
    try {
        const Request request = parseRequest(frame, RequestBounds{});
        if (m_state == State::AwaitHello) {
            if (request.op != Op::Hello)
                throw ProtocolError{
                    QStringLiteral("request '%1' before hello").arg(request.opName)};
            send(answers::done(request.id, m_handshake.hello(request)));
            m_state = State::AwaitProof;
            m_deadlines.schedule(this, m_startedMs + m_config.limits.loginTimeoutMs);
            return;
        }
        if (request.op != Op::Login)
            throw ProtocolError{QStringLiteral("request '%1' before login").arg(request.opName)};
        // From here the wait is the throttle's, not the client's.
        m_state = State::CheckingProof;
        m_loginId = request.id;
        m_proof = request.bytes;
        m_throttleKey = AddressLoginThrottle::clientKey(m_peer, m_handshake.requestedName());
        const AddressLoginThrottle::Turn turn = m_throttle.reserve(m_throttleKey);
        m_admitted = turn.admitted;
        if (turn.waitMs > 0)
            m_deadlines.schedule(this, m_deadlines.now() + turn.waitMs);
        else
            checkProof();
    } catch (const RequestRefused &e) {
        send(answers::refused(e.id, e.reason));
    } catch (const ProtocolError &e) {
        closeWithReason(e.reason);
    }
}

void PendingLogin::checkProof()
{
    if (m_admitted && m_handshake.check(m_proof)) {
        m_throttle.recordSuccess(m_throttleKey);
        admit();
        return;
    }
    // The same answer for an unknown name and a wrong secret, and only after a delay.
    const qint64 delay = m_admitted ? m_throttle.recordFailure(m_throttleKey) : 0;
    logLine(QStringLiteral("appserver: refused login from %1%2")
                .arg(m_peer, m_admitted ? QString() : QStringLiteral(" (too many tries)")));
    m_state = State::Refusing;
    if (delay > 0)
        m_deadlines.schedule(this, m_deadlines.now() + delay);
    else
        sendRefusal();
}

void PendingLogin::sendRefusal()
{
    refuseAndClose(QStringLiteral("连接名或连接密码不正确"), {});
}

// The client proved its secret: its session opens when its company has a connection free.
void PendingLogin::admit()
{
    const CompanyConfig *company = m_handshake.company();
    // The database itself is opened by the first request that needs it; a company file
    // that is gone is told now rather than created empty.
    if (!company->isPostgres() && !QFileInfo(company->sqlitePath).isFile()) {
        refuseAndClose(QStringLiteral("连接 %1 的数据库不存在").arg(company->name),
                       QStringLiteral("database file of %1 missing").arg(company->name));
        return;
    }
    switch (m_shares.take(company->name)) {
    case CompanyShares::Refusal::None:
        break;
    case CompanyShares::Refusal::ShareFull:
        refuseAndClose(QStringLiteral("连接 %1 的连接数已满（每个连接名最多 %2 个），请稍后再试")
                           .arg(company->name)
                           .arg(m_shares.perCompany()),
                       QStringLiteral("%1 holds its share of connections").arg(company->name));
        return;
    case CompanyShares::Refusal::KeptForOthers:
        refuseAndClose(
            QStringLiteral("应用服务器的连接数已满（其余连接留给其他连接名），请稍后再试"),
            QStringLiteral("the free connections are kept for companies with fewer than %1")
                .arg(m_shares.firstPart()));
        return;
    }
    // Handed over once the socket's own signal, which may have brought the proof, is over:
    // the socket goes on with its work after its slots return, and must still be this
    // thread's then.
    m_state = State::HandingOver;
    m_deadlines.cancel(this);
    QMetaObject::invokeMethod(this, &PendingLogin::handOver, Qt::QueuedConnection);
}

void PendingLogin::handOver()
{
    m_state = State::Over;
    m_socket->disconnect(this);
    m_socket->setParent(nullptr);
    const Handover handover{std::exchange(m_socket, nullptr), m_peer, m_handshake.company(),
                            m_loginId, m_handshake.serverSignature()};
    emit proved(handover);
    emit ended();
}

void PendingLogin::send(const QCborMap &message)
{
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(wire::encodeFrame(message));
}

// The client hears why, and the connection closes once the answer is out; a client that
// does not take it is let go at its hello's time limit.
void PendingLogin::refuseAndClose(const QString &message, const QString &reason)
{
    if (!reason.isEmpty())
        logLine(QStringLiteral("appserver: closing connection from %1: %2").arg(m_peer, reason));
    send(answers::refused(m_loginId, message));
    m_state = State::Closing;
    m_deadlines.schedule(this, m_deadlines.now() + m_config.limits.helloTimeoutMs);
    m_socket->disconnectFromHost();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        finish();
}

void PendingLogin::closeWithReason(const QString &reason)
{
    if (m_state == State::HandingOver || m_state == State::Over)
        return;
    logLine(QStringLiteral("appserver: closing connection from %1: %2").arg(m_peer, reason));
    m_socket->abort();
    finish();
}

// A client gone while it is handed over is its session's to find.
void PendingLogin::finish()
{
    if (m_state == State::HandingOver || m_state == State::Over)
        return;
    m_state = State::Over;
    m_deadlines.cancel(this);
    emit ended();
}
