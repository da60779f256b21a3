#pragma once

#include "remoteerror.h"
#include "resultset.h"
#include "serverconfig.h"

#include <memory>

// One session's connection to its company database. Every call may throw
// RemoteError with the database's own message.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual ResultSet query(const QString &sql, const SqlParams &params, qint64 maxBytes) = 0;
    virtual ExecResult exec(const QString &sql, const SqlParams &params) = 0;
    // Draws from a counter as a sequence does: what the statement changes stays
    // when the transaction it ran in is rolled back, so no value is drawn twice.
    virtual ResultSet drawFromCounter(const QString &sql, const SqlParams &params) = 0;
    // Write transactions take the write lock at their start.
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;
    // The connection holds temporary tables, which would go with it.
    virtual bool holdsTemporaryTables() = 0;
    virtual bool isPostgres() const = 0;
};

// A client statement the server stopped: it ran past the time limit, or its
// client left. A transaction it ran in is rolled back whole.
class StatementStopped : public RemoteError
{
public:
    StatementStopped();
};

std::unique_ptr<Backend> openBackend(const CompanyConfig &company, const ServerConfig &server);

// Rough size of a value in a result, for the result-size limit.
qint64 approximateSize(const QVariant &value);
