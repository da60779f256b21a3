#include "server.h"

#include "session.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <cstdio>

Server::Server(const ServerConfig &config, QObject *parent)
    : QTcpServer(parent), m_config(config),
      m_throttle(config.limits.failedLoginBaseDelayMs, config.limits.failedLoginMaxDelayMs)
{
}

bool Server::listen()
{
    return QTcpServer::listen(QHostAddress(m_config.address), quint16(m_config.port));
}

void Server::incomingConnection(qintptr socketDescriptor)
{
    if (m_sessions.loadRelaxed() >= m_config.limits.maxConnections) {
        QTcpSocket refused;
        refused.setSocketDescriptor(socketDescriptor);
        refused.abort();
        std::fprintf(stderr, "appserver: connection refused, limit of %d reached\n",
                     m_config.limits.maxConnections);
        return;
    }
    m_sessions.ref();
    auto *thread = new QThread;
    // Sessions mostly wait: a small stack keeps hundreds of them cheap.
    thread->setStackSize(256 * 1024);
    auto *session = new Session(socketDescriptor, m_config, m_throttle);
    session->moveToThread(thread);
    connect(thread, &QThread::started, session, &Session::start);
    connect(session, &Session::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, session, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this] { m_sessions.deref(); });
    thread->start();
}
