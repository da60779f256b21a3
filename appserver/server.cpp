#include "server.h"

#include "clientwatch.h"
#include "filetransfer.h"
#include "requestbudget.h"
#include "resultbudget.h"
#include "session.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>

namespace
{

// Below the time a service manager gives a stopping server before it kills it.
constexpr qint64 SessionStopWaitMs = 8000;
constexpr int TrimDelayMs = 1000;
constexpr int RefusalLogMs = 60000;
// Connections the system queues for accepting while the server is busy.
constexpr int ListenBacklog = 1024;
// A loop a core, within what a door needs.
constexpr int MinDoorLoops = 2, MaxDoorLoops = 16;

AddressLoginThrottle::Settings throttleSettings(const ServerLimits &l)
{
    return {l.failedLoginBaseDelayMs, l.failedLoginMaxDelayMs, 1000 * l.failedLoginForgetSeconds};
}

qint64 companiesOf(const ServerConfig &config)
{
    return std::max<qint64>(1, config.companies.size());
}

// Logins in progress take at most half the descriptors the process may open: the rest are
// for the sessions, their databases and files.
LoginPlaces::Settings loginPlaces(const ServerLimits &l)
{
    rlimit files{};
    qint64 places = l.maxLoginPlaces;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        places = std::clamp<qint64>(qint64(files.rlim_cur) / 2, 1, places);
    return {places, l.maxLoginPlacesPerAddress};
}

// The memory for unfinished requests shared out as the connections are, the clients not
// logged in yet as one company more; a company's share holds a whole frame at least.
CompanyShares::Settings requestShares(const ServerConfig &config)
{
    const ServerLimits &l = config.limits;
    const qint64 total = l.maxUnfinishedRequestsBytes;
    const qint64 perCompany = total / l.maxConnections * l.maxConnectionsPerCompany;
    return {total, std::clamp(perCompany, l.maxFrame, total), companiesOf(config) + 1};
}

} // namespace

Server::Server(const ServerConfig &config, const std::optional<QSslConfiguration> &tls,
               QObject *parent)
    : QTcpServer(parent), m_config(config), m_tls(tls), m_throttle(throttleSettings(config.limits)),
      m_shares({config.limits.maxConnections, config.limits.maxConnectionsPerCompany,
                companiesOf(config)}),
      m_places(loginPlaces(config.limits)),
      m_door(m_config, m_tls, m_throttle, m_shares, m_places, m_sessionCount, thread())
{
    // Sessions free their database connections in threads of their own, and
    // the allocator keeps what each thread freed: hand it back to the system
    // once a wave of releases has passed.
    m_trimTimer.setSingleShot(true);
    m_trimTimer.setInterval(TrimDelayMs);
    connect(&m_trimTimer, &QTimer::timeout, this, [] { ::malloc_trim(0); });
    m_refusalLogTimer.setSingleShot(true);
    connect(&m_refusalLogTimer, &QTimer::timeout, this, [this] {
        if (m_refusalsNotLogged == 0)
            return;
        std::fprintf(stderr, "appserver: %d more connections refused in the last minute\n",
                     m_refusalsNotLogged);
        m_refusalsNotLogged = 0;
        m_refusalLogTimer.start(RefusalLogMs);
    });
    TransferFolder::removeLeftovers(m_config.transferDir);
    resultbudget::setTotal(m_config.limits.maxResultsInFlightBytes);
    requestbudget::setTotal(requestShares(m_config));
}

Server::~Server()
{
    closeDoor();
    close();
    // What runs ends at once; each session then rolls back and closes. The
    // signal, not a call on a session, reaches them: a session whose client has
    // just left may be deleting itself right now.
    clientwatch::stopAll();
    emit stopping();
    const QDeadlineTimer deadline(SessionStopWaitMs);
    for (QThread *thread : std::as_const(m_sessions)) {
        if (thread->wait(deadline))
            continue;
        // Whatever is left running would meet the process's own end half-way.
        std::fprintf(stderr, "appserver: a session did not end in time, stopping without it\n");
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
}

int Server::doorLoops()
{
    return std::clamp(QThread::idealThreadCount(), MinDoorLoops, MaxDoorLoops);
}

// The door's loops accept the connections; the server's own thread only starts sessions.
bool Server::listen()
{
    setListenBacklogSize(ListenBacklog);
    if (!QTcpServer::listen(QHostAddress(m_config.address), quint16(m_config.port)))
        return false;
    pauseAccepting();
    for (int i = 0; i < doorLoops(); ++i) {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("door %1").arg(i + 1));
        auto *loop = new DoorLoop(m_door, socketDescriptor());
        loop->moveToThread(thread);
        connect(thread, &QThread::started, loop, &DoorLoop::open);
        connect(thread, &QThread::finished, loop, &QObject::deleteLater);
        connect(loop, &DoorLoop::proved, this, &Server::startSession);
        connect(loop, &DoorLoop::refused, this, &Server::logRefusal);
        m_loops.emplace_back(thread, loop);
        thread->start();
    }
    return true;
}

// Clients logging in are let go; they hold nothing but their sockets.
void Server::closeDoor()
{
    for (const auto &[thread, loop] : m_loops)
        QMetaObject::invokeMethod(loop, &DoorLoop::close, Qt::BlockingQueuedConnection);
    for (const auto &[thread, loop] : m_loops) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    m_loops.clear();
}

void Server::startSession(const PendingLogin::Handover &login)
{
    auto *thread = new QThread;
    thread->setStackSize(Session::StackSize);
    auto *session = new Session(login, m_config, m_shares, m_ledger);
    login.socket->moveToThread(thread);
    session->moveToThread(thread);
    m_sessions.insert(thread);
    ++m_sessionCount;
    connect(thread, &QThread::started, session, &Session::start);
    connect(this, &Server::stopping, session, &Session::stop);
    connect(session, &Session::databaseReleased, &m_trimTimer, qOverload<>(&QTimer::start));
    // Directly: while the server shuts down, its own thread waits for this one.
    connect(session, &Session::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, session, &QObject::deleteLater);
    // At once, for the door's loops, which count the sessions as they accept.
    connect(
        thread, &QThread::finished, this, [this] { --m_sessionCount; }, Qt::DirectConnection);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_sessions.remove(thread);
        // The signal comes while the thread still deletes its session; from here
        // the server's stop no longer waits for it, so it must be over now, or
        // the process could end under a thread still freeing memory.
        thread->wait();
        thread->deleteLater();
        m_trimTimer.start();
    });
    thread->start();
}

void Server::logRefusal(const QString &reason)
{
    if (m_refusalLogTimer.isActive()) {
        ++m_refusalsNotLogged;
    } else {
        std::fprintf(stderr, "appserver: connection refused, %s\n", qPrintable(reason));
        m_refusalLogTimer.start(RefusalLogMs);
    }
}
