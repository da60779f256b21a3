#pragma once

#include "remoteerror.h"
#include "resultbudget.h"
#include "resultset.h"
#include "serverconfig.h"

#include <memory>

// Where a query's rows go as the database hands them out, so that a large result
// need not be held whole. Either call may throw RemoteError to stop the rows.
class RowSink
{
public:
    virtual ~RowSink() = default;
    virtual void row(const QVariantList &cells) = 0;
    // After the last row: the columns, with the types the rows settled.
    virtual void end(const QList<ColumnInfo> &columns) = 0;
};

// One session's connection to its company database. Every call may throw
// RemoteError with the database's own message.
class Backend
{
public:
    virtual ~Backend() = default;
    // The rows, one at a time, into `rows`; a failure may come after some of them.
    virtual void streamQuery(const QString &sql, const SqlParams &params, RowSink &rows) = 0;
    // The whole result, of no more than `maxBytes`.
    ResultSet query(const QString &sql, const SqlParams &params, qint64 maxBytes);
    virtual ExecResult exec(const QString &sql, const SqlParams &params) = 0;
    // Draws from a counter as a sequence does: what the statement changes stays
    // when the transaction it ran in is rolled back, so no value is drawn twice.
    virtual ResultSet drawFromCounter(const QString &sql, const SqlParams &params) = 0;
    // Write transactions take the write lock at their start.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    // The connection holds what would go with it: temporary tables, and on PostgreSQL
    // advisory locks.
    virtual bool holdsSessionState() = 0;
    // After a failed statement: the database ended the open transaction on its own.
    virtual bool transactionEnded() = 0;
    virtual bool isPostgres() const = 0;
};

// A statement refused by a bound all the server's clients share (memory, temporary
// files, disk) or stopped by the server: what the database made of its transaction
// cannot be trusted, so the transaction it ran in is rolled back whole.
class StatementEndsTransaction : public RemoteError
{
public:
    using RemoteError::RemoteError;
};

// A client statement the server stopped: it ran past the time limit, or its
// client left.
class StatementStopped : public StatementEndsTransaction
{
public:
    StatementStopped();
    // Stopped for another reason than time: its connection had to be let go.
    explicit StatementStopped(const QString &why) : StatementEndsTransaction(why) {}
};

std::unique_ptr<Backend> openBackend(const CompanyConfig &company, const ServerConfig &server);

// A query's rows held whole, as the server's own work and the procedures need them.
class CollectedResult : public RowSink
{
public:
    explicit CollectedResult(qint64 maxBytes) : m_meter(maxBytes) {}
    void row(const QVariantList &cells) override;
    void end(const QList<ColumnInfo> &columns) override;
    ResultSet take() { return std::move(m_result); }

private:
    ResultMeter m_meter;
    ResultSet m_result;
};
