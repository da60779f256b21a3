#pragma once

#include "backend.h"

#include <QObject>
#include <functional>
#include <memory>

class GuardedBackend;

// One logged-in client of a company, as the company's other clients see it. A
// restore takes the company offline through it: every other session of the
// company loses its connection at once (an open transaction is rolled back at
// once, so the restore never waits on an operator), no statement runs on the
// company until it is back online, and a session that lost its connection this
// way must log in again, since everything its program holds is stale.
//
// The company comes back online when the session that took it offline says so
// or ends, so a client that dies in the middle of a restore never leaves the
// company offline.
//
// Made in the session's own thread when the client has logged in, and kept until
// the session ends; the session's database connections are made by open().
class CompanySession
{
public:
    explicit CompanySession(const CompanyConfig &company);
    ~CompanySession();
    CompanySession(const CompanySession &) = delete;
    CompanySession &operator=(const CompanySession &) = delete;

    // A connection of this session to its company; it connects at its first
    // statement. The session has one at a time.
    std::unique_ptr<Backend> open(const ServerConfig &server);
    // A connection that is a session of its own, for callers that keep no session.
    static std::unique_ptr<Backend> openAlone(const CompanyConfig &company,
                                              const ServerConfig &server);

    const CompanyConfig &company() const { return m_company; }

    // Throws, with a text for the operator, unless statements may run on the company
    // in this session: not lost to a restore, not in "master", the company online.
    void requireConnected() const;
    // "use master": lets go of the company connection (an open transaction is rolled
    // back); statements fail until use() of the company.
    void useMaster();
    // "use" of the company: statements run on it again. Refused while it is offline
    // and after the session lost its connection to a restore.
    void useCompany();

    // Takes the company offline: this session lets go of its own connection and
    // waits up to `waitMs` until every other session of the company has let go of
    // its one. Throws, with the company online again, when that does not happen.
    void takeOffline(int waitMs);
    // Brings the company online; nothing when this session did not take it offline.
    void bringOnline();
    bool holdsOffline() const;

private:
    friend class GuardedBackend;
    friend struct CompanyRegistry;
    void dropConnection(); // in the session's own thread

    CompanyConfig m_company;
    GuardedBackend *m_backend = nullptr; // the open connection, if any
    bool m_inMaster = false;
    // Under the registry's lock, seen by the company's other sessions:
    bool m_connected = false; // holds a database connection
    bool m_lost = false;      // taken away by another session's restore
    // Lives in the session's thread: the other sessions reach this one through it.
    std::unique_ptr<QObject> m_mailbox;
};

// A session's connection to its company through its CompanySession.
class GuardedBackend : public Backend
{
public:
    using Opener = std::function<std::unique_ptr<Backend>()>;

    // `owned` is the session itself when the connection has a session of its own.
    GuardedBackend(CompanySession &session, const ServerConfig &server, Opener opener,
                   std::unique_ptr<CompanySession> owned = {});
    ~GuardedBackend() override;
    GuardedBackend(const GuardedBackend &) = delete;
    GuardedBackend &operator=(const GuardedBackend &) = delete;

    void streamQuery(const QString &sql, const SqlParams &params, RowSink &rows) override;
    ExecResult exec(const QString &sql, const SqlParams &params) override;
    ResultSet drawFromCounter(const QString &sql, const SqlParams &params) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool holdsSessionState() override { return m_inner && m_inner->holdsSessionState(); }
    // A connection taken away by another session's restore took its transaction along.
    bool transactionEnded() override { return !m_inner || m_inner->transactionEnded(); }
    bool isPostgres() const override { return m_session.company().isPostgres(); }

    CompanySession &session() { return m_session; }
    const ServerConfig &server() const { return m_server; }

private:
    friend class CompanySession;
    Backend &inner();
    void disconnect(); // rolls back and closes the connection

    std::unique_ptr<CompanySession> m_owned;
    CompanySession &m_session;
    ServerConfig m_server;
    Opener m_opener;
    std::unique_ptr<Backend> m_inner;
};
