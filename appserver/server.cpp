#include "server.h"

#include "answers.h"
#include "clientwatch.h"
#include "filetransfer.h"
#include "requestbudget.h"
#include "resultbudget.h"
#include "session.h"
#include "wireformat.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace
{

// Below the time a service manager gives a stopping server before it kills it.
constexpr qint64 SessionStopWaitMs = 8000;
constexpr int TrimDelayMs = 1000;
constexpr int RefusalLogMs = 60000;
// Connections the system queues for accepting while the server is busy.
constexpr int ListenBacklog = 1024;

AddressLoginThrottle::Settings throttleSettings(const ServerLimits &l)
{
    return {l.failedLoginBaseDelayMs, l.failedLoginMaxDelayMs, 1000 * l.failedLoginForgetSeconds};
}

QString addressOf(qintptr socketDescriptor)
{
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(int(socketDescriptor), reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return {};
    return AddressLoginThrottle::addressKey(
        Session::peerName(QHostAddress(reinterpret_cast<const sockaddr *>(&peer))));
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
    qint64 places = l.maxPreloginConnections;
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        places = std::clamp<qint64>(qint64(files.rlim_cur) / 2, 1, places);
    return {places, l.maxPreloginPerAddress};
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
      m_places(loginPlaces(config.limits))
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
    close();
    // Clients logging in are let go; they hold nothing but their sockets.
    qDeleteAll(findChildren<PendingLogin *>(Qt::FindDirectChildrenOnly));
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

bool Server::listen()
{
    setListenBacklogSize(ListenBacklog);
    return QTcpServer::listen(QHostAddress(m_config.address), quint16(m_config.port));
}

void Server::incomingConnection(qintptr socketDescriptor)
{
    // Sessions that ended before this client came are counted out first: a busy event loop
    // may hand over the new connection before their news.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (m_sessions.size() >= m_config.limits.maxConnections) {
        refuse(
            socketDescriptor,
            QStringLiteral("limit of %1 connections reached").arg(m_config.limits.maxConnections));
        return;
    }
    const QString address = addressOf(socketDescriptor);
    auto *login = new PendingLogin(m_config, m_throttle, m_shares, m_deadlines, m_tls, this);
    if (!login->open(socketDescriptor)) {
        delete login;
        return;
    }
    connect(login, &PendingLogin::proved, this, &Server::startSession);
    connect(login, &PendingLogin::ended, this, [this, login] {
        m_places.leave(login);
        login->deleteLater();
    });
    if (PendingLogin *givesWay = m_places.admit(login, address))
        givesWay->giveWay();
}

void Server::startSession(const PendingLogin::Handover &login)
{
    auto *thread = new QThread;
    thread->setStackSize(Session::StackSize);
    auto *session = new Session(login, m_config, m_shares, m_ledger);
    login.socket->moveToThread(thread);
    session->moveToThread(thread);
    m_sessions.insert(thread);
    connect(thread, &QThread::started, session, &Session::start);
    connect(this, &Server::stopping, session, &Session::stop);
    connect(session, &Session::databaseReleased, &m_trimTimer, qOverload<>(&QTimer::start));
    // Directly: while the server shuts down, its own thread waits for this one.
    connect(session, &Session::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, session, &QObject::deleteLater);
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

// Over a limit the client still hears why, when it can read a plain frame.
void Server::refuse(qintptr socketDescriptor, const QString &reason)
{
    if (m_refusalLogTimer.isActive()) {
        ++m_refusalsNotLogged;
    } else {
        std::fprintf(stderr, "appserver: connection refused, %s\n", qPrintable(reason));
        m_refusalLogTimer.start(RefusalLogMs);
    }
    auto *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        return;
    }
    if (!m_tls)
        socket->write(wire::encodeFrame(
            answers::refused(0, QStringLiteral("应用服务器的连接数已满，请稍后再试"))));
    socket->disconnectFromHost();
}
