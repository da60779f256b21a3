#include "server.h"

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
      m_slots({config.limits.maxConnections, config.limits.maxPreloginConnections,
               config.limits.maxPreloginPerAddress},
              [this] { return m_clock.elapsed(); })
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
    m_clock.start();
    TransferFolder::removeLeftovers(m_config.transferDir);
    resultbudget::setTotal(m_config.limits.maxResultsInFlightBytes);
    requestbudget::setTotal(requestShares(m_config));
}

Server::~Server()
{
    close();
    // What runs ends at once; each session then rolls back and closes. The
    // signal, not a call on a session, reaches them: a session whose client has
    // just left may be deleting itself right now.
    clientwatch::stopAll();
    emit stopping();
    const QDeadlineTimer deadline(SessionStopWaitMs);
    for (QThread *thread : m_sessions.keys()) {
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
    // Logins and ends that sessions told of before this client came are counted first: a
    // busy event loop may hand over the new connection before their news.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    auto *thread = new QThread;
    const ConnectionSlots::Admission admission = m_slots.admit(thread, addressOf(socketDescriptor));
    if (!admission.refusal.isEmpty()) {
        delete thread;
        refuse(socketDescriptor, admission.refusal);
        return;
    }
    if (admission.givesWay)
        emit m_sessions.value(admission.givesWay)->giveWay();
    thread->setStackSize(Session::StackSize);
    auto *session = new Session(socketDescriptor, m_config, m_throttle, m_shares, m_ledger, m_tls);
    session->moveToThread(thread);
    auto login = std::make_shared<LoginSlot>();
    connect(login.get(), &LoginSlot::giveWay, session, &Session::giveWay);
    m_sessions.insert(thread, login);
    connect(session, &Session::greeted, this, [this, thread] { m_slots.greeted(thread); });
    connect(session, &Session::secretProved, this, [this, thread] { m_slots.proved(thread); });
    connect(session, &Session::loggedIn, this, [this, thread] { m_slots.loggedIn(thread); });
    connect(thread, &QThread::started, session, &Session::start);
    connect(this, &Server::stopping, session, &Session::stop);
    connect(session, &Session::databaseReleased, &m_trimTimer, qOverload<>(&QTimer::start));
    // Directly: while the server shuts down, its own thread waits for this one.
    connect(session, &Session::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, session, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        countEnded(thread);
        // The signal comes while the thread still deletes its session; from here
        // the server's stop no longer waits for it, so it must be over now, or
        // the process could end under a thread still freeing memory.
        thread->wait();
        thread->deleteLater();
        m_trimTimer.start();
    });
    thread->start();
}

void Server::countEnded(QThread *thread)
{
    m_slots.ended(thread);
    m_sessions.remove(thread);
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
    if (!m_tls) {
        QCborMap answer;
        answer.insert(QStringLiteral("id"), 0);
        answer.insert(QStringLiteral("ok"), false);
        answer.insert(QStringLiteral("error"),
                      QStringLiteral("应用服务器的连接数已满，请稍后再试"));
        socket->write(wire::encodeFrame(answer));
    }
    socket->disconnectFromHost();
}
