#include "server.h"

#include "session.h"
#include "wireformat.h"

#include <QCborMap>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr unsigned long SessionStopWaitMs = 5000;
constexpr int TrimDelayMs = 1000;

LoginThrottle::Settings throttleSettings(const ServerLimits &l)
{
    return {l.failedLoginBaseDelayMs, l.failedLoginMaxDelayMs, 1000 * l.failedLoginForgetSeconds};
}

} // namespace

Server::Server(const ServerConfig &config, const std::optional<QSslConfiguration> &tls,
               QObject *parent)
    : QTcpServer(parent), m_config(config), m_tls(tls),
      m_throttle(throttleSettings(config.limits))
{
    // Sessions free their database connections in threads of their own, and
    // the allocator keeps what each thread freed: hand it back to the system
    // once a wave of releases has passed.
    m_trimTimer.setSingleShot(true);
    m_trimTimer.setInterval(TrimDelayMs);
    connect(&m_trimTimer, &QTimer::timeout, this, [] { ::malloc_trim(0); });
}

Server::~Server()
{
    close();
    for (Session *session : std::as_const(m_sessions))
        QMetaObject::invokeMethod(session, &Session::stop, Qt::QueuedConnection);
    for (QThread *thread : m_sessions.keys())
        thread->wait(SessionStopWaitMs);
}

bool Server::listen()
{
    return QTcpServer::listen(QHostAddress(m_config.address), quint16(m_config.port));
}

void Server::incomingConnection(qintptr socketDescriptor)
{
    if (m_sessions.size() >= m_config.limits.maxConnections) {
        refuse(socketDescriptor);
        return;
    }
    auto *thread = new QThread;
    thread->setStackSize(Session::StackSize);
    auto *session = new Session(socketDescriptor, m_config, m_throttle, m_tls);
    session->moveToThread(thread);
    m_sessions.insert(thread, session);
    connect(thread, &QThread::started, session, &Session::start);
    connect(session, &Session::databaseReleased, &m_trimTimer,
            qOverload<>(&QTimer::start));
    // Directly: while the server shuts down, its own thread waits for this one.
    connect(session, &Session::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, session, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_sessions.remove(thread);
        thread->deleteLater();
        m_trimTimer.start();
    });
    thread->start();
}

// Over the limit the client still hears why, when it can read a plain frame.
void Server::refuse(qintptr socketDescriptor)
{
    std::fprintf(stderr, "appserver: connection refused, limit of %lld reached\n",
                 m_config.limits.maxConnections);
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
        answer.insert(QStringLiteral("error"), QStringLiteral("应用服务器的连接数已满，请稍后再试"));
        socket->write(wire::encodeFrame(answer));
    }
    socket->disconnectFromHost();
}
