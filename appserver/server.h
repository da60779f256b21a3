#pragma once

#include "companyshares.h"
#include "doorloop.h"
#include "loginplaces.h"
#include "loginthrottle.h"
#include "pendinglogin.h"
#include "serverconfig.h"
#include "sessionledger.h"

#include <QSet>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QThread;

// Listens for clients, whose logins the door's loops accept and read, about one loop a core,
// and gives each client that proved its company's secret a session in a thread of its own, so
// a slow query or a waiting lock holds up only its own client. With a TLS configuration every
// connection is encrypted.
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

public:
    // The door's loops, each in a thread of its own.
    static int doorLoops();

private:
    void logRefusal(const QString &reason);
    void startSession(const PendingLogin::Handover &login);
    void closeDoor();

    ServerConfig m_config;
    std::optional<QSslConfiguration> m_tls;
    AddressLoginThrottle m_throttle;
    CompanyShares m_shares;
    SessionLedger m_ledger;
    LoginPlaces m_places;
    QSet<QThread *> m_sessions;
    std::atomic<qint64> m_sessionCount{0}; // counted out as each session's thread ends
    DoorShared m_door;
    std::vector<std::pair<QThread *, DoorLoop *>> m_loops;
    QTimer m_trimTimer;
    // A flood of refused connections is logged once a minute, as a count.
    QTimer m_refusalLogTimer;
    int m_refusalsNotLogged = 0;
};
