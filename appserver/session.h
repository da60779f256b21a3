#pragma once

#include "companyshares.h"
#include "pendinglogin.h"
#include "request.h"
#include "requestbudget.h"
#include "requestrunner.h"
#include "serverconfig.h"
#include "sessionledger.h"
#include "wireformat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class QHostAddress;
class QTcpSocket;

// One client connection that proved its company's secret, living in a thread of its own:
// it runs the client's requests one after the other. Whatever goes wrong closes this
// connection only, with the reason logged.
class Session : public QObject
{
    Q_OBJECT
public:
    // The stack SQLite is made for: its parser and engine recurse deeply within
    // the caps they are given. Only the pages a session touches cost memory.
    static constexpr uint StackSize = 8 * 1024 * 1024;

    // Takes over the client and its company's connection, already taken from `shares`; the
    // socket is moved to the session's thread with it.
    Session(const PendingLogin::Handover &login, const ServerConfig &config, CompanyShares &shares,
            SessionLedger &ledger);
    ~Session() override;

    // A client's address as the log and the limits name it (IPv4 as such).
    static QString peerName(const QHostAddress &address);

public slots:
    void start(); // answers the login
    void stop();  // the server is shutting down

signals:
    void finished();
    void databaseReleased();

private:
    enum class State { Ready, Closing };

    void openSocket();
    void onReadyRead();
    void handle(const Request &request);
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
    CompanyShares &m_shares;
    QString m_shareHeld; // the company whose share this session holds a connection of
    SessionLedger &m_ledger;
    QByteArray m_token; // this session's in the ledger, told to the client at login
    PendingLogin::Handover m_login;
    bool m_tls = false;
    qintptr m_descriptor = -1;
    QTcpSocket *m_socket = nullptr;
    wire::FrameReader m_reader;
    RequestBounds m_requestBounds;
    State m_state = State::Ready;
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
    std::unique_ptr<RequestRunner> m_runner;
    bool m_finished = false;
    // A request runs; while it waits for its client to take a result, the socket's
    // signals come in the middle of it: new frames wait, and so does the end.
    bool m_running = false;
};
