#pragma once

#include "companyshares.h"
#include "logindeadlines.h"
#include "loginplaces.h"
#include "loginthrottle.h"
#include "pendinglogin.h"
#include "serverconfig.h"
#include "sessionledger.h"

#include <QSet>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <optional>

class QThread;

// Accepts clients, reads their logins on its own thread, and gives each client that proved
// its company's secret a session in a thread of its own, so a slow query or a waiting lock
// holds up only its own client. With a TLS configuration every connection is encrypted.
class Server : public QTcpServer
{
    Q_OBJECT
public:
    Server(const ServerConfig &config, const std::optional<QSslConfiguration> &tls,
           QObject *parent = nullptr);
    ~Server() override; // ends every session, rolling back what they left open
    bool listen();

signals:
    // Asks every session to end; a session that has ended already never hears it.
    void stopping();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor, const QString &reason);
    void startSession(const PendingLogin::Handover &login);

    ServerConfig m_config;
    std::optional<QSslConfiguration> m_tls;
    AddressLoginThrottle m_throttle;
    CompanyShares m_shares;
    SessionLedger m_ledger;
    LoginDeadlines m_deadlines;
    LoginPlaces m_places;
    QSet<QThread *> m_sessions;
    QTimer m_trimTimer;
    // A flood of refused connections is logged once a minute, as a count.
    QTimer m_refusalLogTimer;
    int m_refusalsNotLogged = 0;
};
