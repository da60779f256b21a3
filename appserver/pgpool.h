#pragma once

#include "pgconnection.h"
#include "writerqueue.h"

#include <QList>
#include <QMutex>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>

struct CompanyConfig;
struct ServerConfig;

// The PostgreSQL connections of one company, shared by its sessions, so a thousand
// operators need no thousand database connections. A connection lent to a session
// stays with it between its requests, as it left it, for as long as the pool has room;
// a session that finds the pool full takes back the one set aside longest, and only
// then is that connection reset, so what one session left on it never reaches another.
// A connection whose session holds an advisory lock on it stays with that session: the
// reset would let the lock go behind the session's back.
// A session beyond the pool waits its turn, in the order it came, and is told in plain
// words when the wait runs out. Connections are libpq's own and have no thread: a
// session of any thread may borrow any of them.
class PgPool : public std::enable_shared_from_this<PgPool>
{
public:
    struct Settings {
        QString connectionKeys;
        QString database;
        qint64 statementTimeoutMs = 0;
        int size = 1;
        qint64 waitMs = 0; // for a free connection
    };

    explicit PgPool(const Settings &settings);
    ~PgPool();
    PgPool(const PgPool &) = delete;
    PgPool &operator=(const PgPool &) = delete;

    // The pool of a company, shared by every session of the server to it while any holds it.
    static std::shared_ptr<PgPool> of(const CompanyConfig &company, const ServerConfig &server);

    // A connection lent to one session, given back (reset for whoever comes next) when
    // the loan ends.
    class Loan
    {
    public:
        Loan(std::shared_ptr<PgPool> pool, std::unique_ptr<PgConnection> connection);
        ~Loan();
        Loan(const Loan &) = delete;
        Loan &operator=(const Loan &) = delete;
        // Only while the loan is taken up.
        PgConnection &connection() { return *m_connection; }
        // Between the session's requests: the connection stays the session's unless
        // another session needs it, or goes back at once while others wait.
        void setAside();
        // Before the session's next statement: true when the connection is still the
        // session's, as it left it; false when the pool took it back (or the database
        // server ended it), and the loan is done with.
        bool takeUp();
        // Closes the connection instead of giving it back (what it holds is this session's).
        void keepFromOthers() { m_giveBack = false; }

    private:
        friend class PgPool;
        std::list<Loan *> &list() const;
        // Under the pool's lock: once no other session looks at the connection.
        void awaitCheck(std::unique_lock<std::mutex> &lock) const;

        std::shared_ptr<PgPool> m_pool;
        std::unique_ptr<PgConnection> m_connection; // gone once back in the pool
        bool m_taken = true;                        // not set aside
        std::list<Loan *>::iterator m_place;        // among those set aside
        bool m_holdsLocks = false;   // set aside among those that hold advisory locks
        bool m_beingChecked = false; // another session asks the connection for its locks
        bool m_giveBack = true;
    };

    std::unique_ptr<Loan> borrow();
    qint64 statementTimeoutMs() const { return m_settings.statementTimeoutMs; }
    // Draws from a counter on a connection of its own, outside every session's
    // transaction: one draw at a time, never behind another operator's save.
    ResultSet drawFromCounter(const QString &sql, const SqlParams &params);
    // Whether the connection's session holds an advisory lock, which a reset lets go.
    static bool holdsAdvisoryLocks(PgConnection &connection);

private:
    // The connection's place is free again; the connection is lent again, reset, when
    // `reuse` and it can be, else closed.
    void putBack(std::unique_ptr<PgConnection> connection, bool reuse);
    // The connection of the loan set aside longest that holds no advisory lock, taken from
    // it; none when every one set aside holds one. Called with `lock` held, and returns so.
    std::unique_ptr<PgConnection> takeBack(std::unique_lock<std::mutex> &lock);
    // A connection to lend; one let go in the middle of a row has its backend ended by
    // endBackend().
    std::unique_ptr<PgConnection> connect();
    std::unique_ptr<PgConnection> connectAlone() const;
    // Ends the backend of a connection let go, and waits until it is gone.
    void endBackend(int pid);
    PgConnection &counter();

    const Settings m_settings;
    std::mutex m_mutex;
    WaitLine m_line;
    int m_free; // places no session holds
    // Connections of free places, lent again in the order they came back, so a reset
    // is done before its connection's turn.
    std::deque<std::unique_ptr<PgConnection>> m_idle;
    // Loans set aside between their sessions' requests, the longest set aside first.
    std::list<Loan *> m_setAside;
    // Loans set aside whose sessions held advisory locks when last asked: theirs until
    // they come back.
    std::list<Loan *> m_holdingLocks;
    std::condition_variable m_checked; // a loan's connection is back from a check
    QMutex m_counterMutex;
    // Outside every session's transaction: draws from counters, ends let-go backends.
    std::unique_ptr<PgConnection> m_counter;
};

// Checks the pool size of each PostgreSQL company against what its database server
// allows (`max_connections` less the superusers' reserve and room for the backup
// tools), lowering the sizes to fit; says what it found in `warnings`.
void fitPoolsToDatabaseServers(ServerConfig &config, QStringList &warnings);
