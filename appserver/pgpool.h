#pragma once

#include "pgconnection.h"
#include "writerqueue.h"

#include <QList>
#include <QMutex>
#include <deque>
#include <memory>

struct CompanyConfig;
struct ServerConfig;

// The PostgreSQL connections of one company, lent to its sessions one request or
// one transaction at a time, so a thousand operators need no thousand database
// connections. A session beyond the pool waits its turn, in the order it came,
// and is told in plain words when the wait runs out. Connections are libpq's own
// and have no thread: a session of any thread may borrow any of them.
class PgPool : public std::enable_shared_from_this<PgPool>
{
public:
    struct Settings {
        QString connectionKeys;
        QString database;
        qint64 statementTimeoutMs = 0;
        int size = 1;
        qint64 waitMs = 0; // for a free connection
        // Each loan gets the connection as a new one would be, whatever the last left
        // on it; off for a connection kept by one caller from statement to statement.
        bool freshForEachLoan = true;
    };

    explicit PgPool(const Settings &settings);
    ~PgPool();
    PgPool(const PgPool &) = delete;
    PgPool &operator=(const PgPool &) = delete;

    // The pool of a company, shared by every session of the server to it while any holds it.
    static std::shared_ptr<PgPool> of(const CompanyConfig &company, const ServerConfig &server);

    // A connection borrowed from the pool, given back when the loan ends.
    class Loan
    {
    public:
        Loan(std::shared_ptr<PgPool> pool, std::unique_ptr<TurnQueue::Turn> turn,
             std::unique_ptr<PgConnection> connection);
        ~Loan();
        Loan(const Loan &) = delete;
        Loan &operator=(const Loan &) = delete;
        PgConnection &connection() { return *m_connection; }
        // Closes the connection instead of giving it back (what it holds is this session's).
        void keepFromOthers() { m_giveBack = false; }

    private:
        std::shared_ptr<PgPool> m_pool;
        std::unique_ptr<TurnQueue::Turn> m_turn; // given up after the connection is back
        std::unique_ptr<PgConnection> m_connection;
        bool m_giveBack = true;
    };

    std::unique_ptr<Loan> borrow();
    qint64 statementTimeoutMs() const { return m_settings.statementTimeoutMs; }
    // Draws from a counter on a connection of its own, outside every session's
    // transaction: one draw at a time, never behind another operator's save.
    ResultSet drawFromCounter(const QString &sql, const SqlParams &params);

private:
    void giveBack(std::unique_ptr<PgConnection> connection);
    std::unique_ptr<PgConnection> connect() const;

    const Settings m_settings;
    std::shared_ptr<TurnQueue> m_turns;
    QMutex m_mutex;
    // Lent again in the order they came back, so a reset is done before its connection's turn.
    std::deque<std::unique_ptr<PgConnection>> m_idle;
    QMutex m_counterMutex;
    std::unique_ptr<PgConnection> m_counter;
};

// Checks the pool size of each PostgreSQL company against what its database server
// allows (`max_connections` less the superusers' reserve and room for the backup
// tools), lowering the sizes to fit; says what it found in `warnings`.
void fitPoolsToDatabaseServers(ServerConfig &config, QStringList &warnings);
