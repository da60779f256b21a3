#include "pgbackend.h"

#include "clientwatch.h"
#include "remoteerror.h"

#include <QScopeGuard>

PgBackend::PgBackend(std::shared_ptr<PgPool> pool)
    : m_pool(std::move(pool)), m_statementTimeoutMs(m_pool->statementTimeoutMs())
{
}

PgBackend::PgBackend(const QString &connectionKeys, const QString &database,
                     qint64 statementTimeoutMs)
    : PgBackend(std::make_shared<PgPool>(
          PgPool::Settings{connectionKeys, database, statementTimeoutMs, 1, 0}))
{
    connection(); // the caller hears of a database it cannot reach at once
}

PgBackend::~PgBackend()
{
    if (m_loan && m_inTransaction)
        m_loan->keepFromOthers(); // closing it rolls the transaction back
}

PgConnection &PgBackend::connection()
{
    if (m_loan && !m_loan->takeUp())
        m_loan.reset();
    if (!m_loan)
        m_loan = m_pool->borrow();
    return m_loan->connection();
}

// Between requests the connection is set aside, still the session's with all it holds
// (a temporary table among it) until the pool takes it back for another session. One
// that read a large row keeps the buffer it grew, counted in the budget of results:
// unless the session holds something on it, it goes at once, and the memory with it.
void PgBackend::setAsideUnlessInTransaction()
{
    if (!m_loan || m_inTransaction)
        return;
    if (m_loan->connection().keepsLargeBuffer() && !holdsSessionState(m_loan->connection()))
        m_loan.reset();
    else
        m_loan->setAside();
}

bool PgBackend::holdsSessionState()
{
    // Temporary tables and advisory locks live on a connection: one given back took none
    // along.
    if (!m_loan || !m_loan->takeUp())
        return false;
    const auto done = qScopeGuard([this] { setAsideUnlessInTransaction(); });
    return holdsSessionState(m_loan->connection());
}

bool PgBackend::holdsSessionState(PgConnection &c)
{
    try {
        return PgPool::holdsAdvisoryLocks(c) ||
               c.query(QStringLiteral("select count(*) from pg_class "
                                      "where relnamespace = pg_my_temp_schema()"),
                       {}, 1024)
                       .rows.value(0)
                       .value(0)
                       .toLongLong() > 0;
    } catch (const RemoteError &) {
        return false; // a connection that cannot even answer this holds nothing worth keeping
    }
}

// A failed savepoint leaves the transaction aborted; a connection let go or lost ends it.
bool PgBackend::transactionEnded()
{
    return m_inTransaction && (!m_loan || !m_loan->connection().inTransaction());
}

template <typename Work> auto PgBackend::cancellable(PgConnection &c, Work work)
{
    // The time limit is kept here too: the client's SQL can change the database's own.
    const clientwatch::CancelWhileRunning watch(
        [&c] { c.cancel(); }, m_statementTimeoutMs > 0 ? QDeadlineTimer(m_statementTimeoutMs)
                                                       : QDeadlineTimer(QDeadlineTimer::Forever));
    if (clientwatch::clientGone())
        throw StatementStopped();
    return work();
}

// A failed statement would abort the whole transaction here, where SQLite goes on with
// the others: in a transaction each statement runs, and is read, under a savepoint that
// a failure rolls back to. The savepoint is released only when the next statement sets
// its own, and both go in that statement's round trip; the commit releases the last one.
template <typename Work> auto PgBackend::statement(Work work)
{
    static const QList<QByteArray> setSavepoint{"savepoint statement"};
    static const QList<QByteArray> moveSavepoint{"release savepoint statement",
                                                 "savepoint statement"};
    PgConnection &c = connection();
    const auto done = qScopeGuard([this] { setAsideUnlessInTransaction(); });
    return cancellable(c, [&] {
        if (!m_inTransaction)
            return work(c);
        c.runBeforeNext(m_savepointSet ? moveSavepoint : setSavepoint);
        try {
            auto result = work(c);
            m_savepointSet = true;
            return result;
        } catch (const StatementEndsTransaction &) {
            throw; // its transaction goes whole
        } catch (const PgConnection::NotRun &) {
            throw; // nothing of its own to undo; the savepoint before is the last statement's
        } catch (const RemoteError &) {
            m_savepointSet = true;
            c.command("rollback to savepoint statement");
            throw;
        }
    });
}

// The rows come while the statement still runs: the cancel watch spans them too.
void PgBackend::streamQuery(const QString &sql, const SqlParams &params, RowSink &rows)
{
    statement([&](PgConnection &c) {
        c.query(sql, params, rows);
        return true; // the rows went to `rows`; the savepoint logic wants a value
    });
}

ExecResult PgBackend::exec(const QString &sql, const SqlParams &params)
{
    return statement([&](PgConnection &c) { return c.exec(sql, params); });
}

ResultSet PgBackend::drawFromCounter(const QString &sql, const SqlParams &params)
{
    if (!m_inTransaction)
        return query(sql, params, 64 * 1024);
    // The counter row stays locked by nobody's transaction: drawing waits only for
    // another draw, never for another operator's save.
    return m_pool->drawFromCounter(sql, params);
}

void PgBackend::beginTransaction()
{
    PgConnection &c = connection();
    const auto done = qScopeGuard([this] { setAsideUnlessInTransaction(); });
    c.command("begin");
    m_inTransaction = true;
    m_savepointSet = false;
}

void PgBackend::commitTransaction()
{
    const auto done = qScopeGuard([this] { setAsideUnlessInTransaction(); });
    m_inTransaction = false;
    if (m_loan)
        m_loan->connection().command("commit");
}

void PgBackend::rollbackTransaction()
{
    if (!m_inTransaction)
        return;
    const auto done = qScopeGuard([this] { setAsideUnlessInTransaction(); });
    m_inTransaction = false;
    if (m_loan)
        m_loan->connection().command("rollback");
}
