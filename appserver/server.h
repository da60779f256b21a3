#pragma once

#include "companyshares.h"
#include "connectionslots.h"
#include "loginthrottle.h"
#include "serverconfig.h"
#include "sessionledger.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <memory>
#include <optional>

class QThread;

// Stands, in the server's thread, for a client that has not logged in yet: through it
// the server tells the client's session to give its slot to a newcomer.
class LoginSlot : public QObject
{
    Q_OBJECT
signals:
    void giveWay();
};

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

signals:
    // Asks every session to end; a session that has ended already never hears it.
    void stopping();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    void refuse(qintptr socketDescriptor, const QString &reason);
    void countEnded(QThread *thread);

    ServerConfig m_config;
    std::optional<QSslConfiguration> m_tls;
    AddressLoginThrottle m_throttle;
    CompanyShares m_shares;
    SessionLedger m_ledger;
    QElapsedTimer m_clock;
    ConnectionSlots m_slots;
    QHash<QThread *, std::shared_ptr<LoginSlot>> m_sessions;
    QTimer m_trimTimer;
    // A flood of refused connections is logged once a minute, as a count.
    QTimer m_refusalLogTimer;
    int m_refusalsNotLogged = 0;
};
