#pragma once

#include "companyshares.h"
#include "loginhandshake.h"
#include "loginthrottle.h"
#include "request.h"
#include "requestbudget.h"
#include "requestrunner.h"
#include "serverconfig.h"
#include "sessionledger.h"
#include "wireformat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>
#include <optional>

class QHostAddress;
class QTcpSocket;

// One client connection, living in a thread of its own: it proves the client
// knows the company's secret, then runs its requests one after the other.
// Whatever goes wrong closes this connection only, with the reason logged.
class Session : public QObject
{
    Q_OBJECT
public:
    // The stack SQLite is made for: its parser and engine recurse deeply within
    // the caps they are given. Only the pages a session touches cost memory.
    static constexpr uint StackSize = 8 * 1024 * 1024;

    Session(qintptr socketDescriptor, const ServerConfig &config, AddressLoginThrottle &throttle,
            CompanyShares &shares, SessionLedger &ledger,
            const std::optional<QSslConfiguration> &tls);
    ~Session() override;

    // A client's address as the log and the limits name it (IPv4 as such).
    static QString peerName(const QHostAddress &address);

public slots:
    void start();
    void stop();    // the server is shutting down
    void giveWay(); // a client logging in needs the slot of this one, not logged in yet

signals:
    void greeted();      // its hello answered
    void secretProved(); // whether or not the client is let in
    void loggedIn();
    void finished();
    void databaseReleased();

private:
    enum class State { AwaitHello, AwaitProof, CheckingProof, Ready, Closing };

    bool openSocket();
    void onReadyRead();
    void handle(const Request &request);
    void handleLogin(const Request &request);
    void finishLogin(qint64 id, const QByteArray &proof, bool admitted);
    void run(const Request &request);
    QCborMap settle(const Request &request);
    void armIdleTimers();
    qint64 nextIdleCheckMs(qint64 idleMs) const;
    void scheduleIdleCheck(qint64 atMs);
    void checkIdle();
    void reply(qint64 id, QCborMap body);
    void replyError(qint64 id, const QString &message, const QString &detail = {});
    bool writable();
    void send(const QCborMap &message);
    void write(QByteArrayView bytes);
    void sendPiece(qint64 id, const QByteArray &piece);
    bool waitUntilTaken(qint64 window);
    qint64 unsentBytes() const;
    void closeWithReason(const QString &reason);
    void shutdown();

    const ServerConfig &m_config;
    AddressLoginThrottle &m_throttle;
    CompanyShares &m_shares;
    QString m_shareHeld; // the company whose share this session holds a connection of
    SessionLedger &m_ledger;
    QByteArray m_token; // this session's in the ledger, told to the client at login
    std::optional<QSslConfiguration> m_tls;
    qintptr m_descriptor;
    QTcpSocket *m_socket = nullptr;
    wire::FrameReader m_reader;
    RequestBounds m_requestBounds; // none before login: its requests carry no parameters
    State m_state = State::AwaitHello;
    QTimer m_loginTimer;
    QTimer m_idleTimer; // the idle limits and the database's release
    QElapsedTimer m_clock;
    qint64 m_lastActivityMs = 0;
    qint64 m_idleCheckAtMs = 0;
    QTimer m_frameTimer; // runs while a frame is part way in
    // What the reader holds of an unfinished request, in the server's budget; while
    // the budget has no room, reading is tried again now and then.
    requestbudget::Share m_requestShare;
    QTimer m_readRetry;
    QString m_peer;
    QString m_throttleKey;
    LoginHandshake m_handshake;
    std::unique_ptr<RequestRunner> m_runner;
    bool m_finished = false;
    // A request runs; while it waits for its client to take a result, the socket's
    // signals come in the middle of it: new frames wait, and so does the end.
    bool m_running = false;
};
