#pragma once

#include "companyshares.h"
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
    int sessionCount() const { return int(m_sessions.size()); }

signals:
    // Asks every session to end; a session that has ended already never hears it.
    void stopping();

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    struct Slot {
        QString address;       // counted per AddressLoginThrottle::addressKey
        bool loggedIn = false; // or given way: not among the clients logging in
        qint64 admittedMs = 0;
        std::shared_ptr<LoginSlot> login;
    };

    QString admissionRefusal(const QString &address);
    QThread *oldestOfTheLargestCrowd(const QString &newcomer) const;
    void refuse(qintptr socketDescriptor, const QString &reason);
    void countLoggedIn(QThread *thread);
    void countEnded(QThread *thread);

    ServerConfig m_config;
    std::optional<QSslConfiguration> m_tls;
    AddressLoginThrottle m_throttle;
    CompanyShares m_shares;
    SessionLedger m_ledger;
    QHash<QThread *, Slot> m_sessions;
    // Clients not logged in yet, in all and per address: silent or reconnecting
    // sockets never take the slots of the clients that log in.
    int m_prelogin = 0;
    QHash<QString, int> m_preloginByAddress;
    QElapsedTimer m_clock;
    QTimer m_trimTimer;
    // A flood of refused connections is logged once a minute, as a count.
    QTimer m_refusalLogTimer;
    int m_refusalsNotLogged = 0;
};
