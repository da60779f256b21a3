#include "doorloop.h"

#include "answers.h"
#include "loginplaces.h"
#include "session.h"
#include "wireformat.h"

#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

// Connections taken from the system's queue before the clients already accepted are read
// again: a flood of connections never starves the hellos and proofs of those before it.
constexpr int AcceptsPerTurn = 8;
// Out of descriptors, the loop waits before it accepts again rather than spin.
constexpr int AcceptPauseMs = 100;
// The memory of ended logins goes back to the system at most this often, and a moment after
// a crowd is over.
constexpr int TrimMs = 1000;

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString addressOf(int descriptor)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return {};
    return AddressLoginThrottle::addressKey(
        Session::peerName(QHostAddress(reinterpret_cast<const sockaddr *>(&peer))));
}

} // namespace

DoorLoop::DoorLoop(DoorShared &shared, qintptr listener)
    : m_shared(shared), m_listener(listener), m_deadlines(this), m_acceptPause(this), m_trim(this)
{
    m_acceptPause.setSingleShot(true);
    m_acceptPause.setInterval(AcceptPauseMs);
    connect(&m_acceptPause, &QTimer::timeout, this, [this] { m_accepting->setEnabled(true); });
    m_trim.setSingleShot(true);
    m_trim.setInterval(TrimMs);
    connect(&m_trim, &QTimer::timeout, this, [this] {
        const qint64 now = steadyMs();
        qint64 last = m_shared.trimmedAtMs.load();
        if (now - last >= TrimMs && m_shared.trimmedAtMs.compare_exchange_strong(last, now))
            ::malloc_trim(0);
    });
}

DoorLoop::~DoorLoop() = default;

void DoorLoop::open()
{
    m_accepting = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &DoorLoop::acceptSome);
}

void DoorLoop::close()
{
    delete std::exchange(m_accepting, nullptr);
    m_acceptPause.stop();
    m_trim.stop();
    // Clients logging in are let go; they hold nothing but their sockets.
    for (PendingLogin *login : findChildren<PendingLogin *>(Qt::FindDirectChildrenOnly)) {
        m_shared.places.leave(login);
        delete login;
    }
}

void DoorLoop::acceptSome()
{
    for (int i = 0; i < AcceptsPerTurn; ++i) {
        const int descriptor =
            ::accept4(int(m_listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0) {
            take(descriptor);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            m_accepting->setEnabled(false);
            m_acceptPause.start();
        }
        return; // the queue is empty (or another loop took the connection first)
    }
}

void DoorLoop::take(int descriptor)
{
    if (m_shared.sessions.load() >= m_shared.config.limits.maxConnections) {
        refuse(descriptor);
        return;
    }
    const QString address = addressOf(descriptor);
    auto *login = new PendingLogin(m_shared.config, m_shared.throttle, m_shared.shares, m_deadlines,
                                   m_shared.tls, this);
    if (!login->open(descriptor)) {
        delete login;
        return;
    }
    connect(login, &PendingLogin::proved, this, [this](const PendingLogin::Handover &handover) {
        handover.socket->moveToThread(m_shared.sessionsHome);
        emit proved(handover);
    });
    connect(login, &PendingLogin::ended, this, [this, login] { loginEnded(login); });
    // The client whose place was taken may be another loop's: it hears of it in its own.
    m_shared.places.admit(login, address, [](PendingLogin *givesWay) {
        QMetaObject::invokeMethod(givesWay, &PendingLogin::giveWay, Qt::QueuedConnection);
    });
}

void DoorLoop::loginEnded(PendingLogin *login)
{
    m_shared.places.leave(login);
    login->deleteLater();
    trimSoon();
}

void DoorLoop::trimSoon()
{
    if (!m_trim.isActive())
        m_trim.start();
}

// Over the limit the client still hears why, when it can read a plain frame.
void DoorLoop::refuse(int descriptor)
{
    const qint64 limit = m_shared.config.limits.maxConnections;
    emit refused(QStringLiteral("limit of %1 connections reached").arg(limit));
    auto *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (!socket->setSocketDescriptor(descriptor)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    if (!m_shared.tls)
        socket->write(wire::encodeFrame(
            answers::refused(0, QStringLiteral("应用服务器的连接数已满，请稍后再试"))));
    socket->disconnectFromHost();
}
