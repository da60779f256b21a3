#pragma once

#include "loginthrottle.h"
#include "serverconfig.h"

#include <QAtomicInt>
#include <QTcpServer>

// Accepts clients and gives each a session in a thread of its own, so a slow
// query or a waiting lock holds up only its own client.
class Server : public QTcpServer
{
    Q_OBJECT
public:
    explicit Server(const ServerConfig &config, QObject *parent = nullptr);
    bool listen();
    int sessionCount() const { return m_sessions.loadRelaxed(); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ServerConfig m_config;
    LoginThrottle m_throttle;
    QAtomicInt m_sessions;
};
