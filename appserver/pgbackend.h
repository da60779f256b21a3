#pragma once

#include "backend.h"
#include "pgpool.h"

#include <memory>

// A session's use of its company's PostgreSQL database: a connection of the
// company's pool is borrowed by its first statement and set aside between its
// requests, the session's for as long as the pool can spare it; a transaction
// holds it.
class PgBackend : public Backend
{
public:
    explicit PgBackend(std::shared_ptr<PgPool> pool);
    // A connection of its own, kept from statement to statement (the administration
    // commands); a statement running longer than `statementTimeoutMs` (0: no limit)
    // is stopped.
    PgBackend(const QString &connectionKeys, const QString &database,
              qint64 statementTimeoutMs = 0);
    ~PgBackend() override;

    void streamQuery(const QString &sql, const SqlParams &params, RowSink &rows) override;
    ExecResult exec(const QString &sql, const SqlParams &params) override;
    ResultSet drawFromCounter(const QString &sql, const SqlParams &params) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool holdsSessionState() override;
    bool transactionEnded() override;
    bool isPostgres() const override { return true; }

private:
    PgConnection &connection(); // borrowed unless held already
    void setAsideUnlessInTransaction();
    static bool holdsSessionState(PgConnection &c);
    // Runs a client's statement, cancelled in the database as soon as its client
    // leaves or the server stops.
    template <typename Work> auto cancellable(PgConnection &c, Work work);
    template <typename Work> auto statement(Work work);

    std::shared_ptr<PgPool> m_pool;
    std::unique_ptr<PgPool::Loan> m_loan;
    qint64 m_statementTimeoutMs;
    bool m_inTransaction = false;
    bool m_savepointSet = false; // by the transaction's last statement
};
