#pragma once

#include "loginthrottle.h"
#include "serverconfig.h"

#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <optional>

class QThread;
class Session;

// Accepts clients and gives each a session in a thread of its own, so a slow
// query or a waiting lock holds up only its own client. With a TLS
// configuration every connection is encrypted.
class Server : public QTcpServer
{
    Q_OBJECT
public:
    Server(const ServerConfig &config, const std::optional<QSslConfiguration> &tls,
           QObject *parent = nullptr);
    ~Server() override; // ends every session, rolling back what they left open
    bool listen();
    int sessionCount() const { return int(m_sessions.size()); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor);

    ServerConfig m_config;
    std::optional<QSslConfiguration> m_tls;
    LoginThrottle m_throttle;
    QHash<QThread *, Session *> m_sessions;
    QTimer m_trimTimer;
};
