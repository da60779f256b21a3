#pragma once

#include "logindeadlines.h"
#include "pendinglogin.h"

#include <QObject>
#include <QTimer>
#include <atomic>

class LoginPlaces;
class QSocketNotifier;
class QThread;

// What the door's loops share: the server's settings and bounds, the one table of places,
// and the sessions the server holds.
struct DoorShared {
    const ServerConfig &config;
    const std::optional<QSslConfiguration> &tls;
    AddressLoginThrottle &throttle;
    CompanyShares &shares;
    LoginPlaces &places;
    const std::atomic<qint64> &sessions; // logged-in clients, each with its session
    QThread *sessionsHome;               // where the sessions are started
    // When the allocator last gave the memory of ended logins back to the system.
    std::atomic<qint64> trimmedAtMs{0};
};

// One event loop of the server's door, in a thread of its own: it accepts connections on
// the server's listening socket as it has time for them, a few at a turn, and reads the TLS
// handshakes, hellos and proofs of the clients it accepted. The server runs about one a
// core: a crowd's handshakes take the time of every core, not of one thread, a loop busy
// with them leaves the accepting to the others, and a flood of connections waits in the
// system's queue while the clients accepted before it are read.
class DoorLoop : public QObject
{
    Q_OBJECT
public:
    DoorLoop(DoorShared &shared, qintptr listener);
    ~DoorLoop() override;
    // Both in the loop's own thread.
    void open();  // starts accepting
    void close(); // stops accepting and lets go every client logging in

signals:
    // The client proved its secret; its socket belongs to the sessions' thread now.
    void proved(const PendingLogin::Handover &handover);
    // A connection turned away because the server holds all its sessions.
    void refused(const QString &reason);

private:
    void acceptSome();
    void take(int descriptor);
    void refuse(int descriptor);
    void loginEnded(PendingLogin *login);
    void trimSoon();

    DoorShared &m_shared;
    const qintptr m_listener;
    LoginDeadlines m_deadlines;
    QSocketNotifier *m_accepting = nullptr;
    QTimer m_acceptPause; // after the process ran out of descriptors
    QTimer m_trim;
};
