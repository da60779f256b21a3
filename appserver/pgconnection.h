#pragma once

#include "remoteerror.h"
#include "resultbudget.h"
#include "resultset.h"

class RowSink;

#include <QHash>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

struct pg_conn;
struct pg_result;
struct pg_cancel;

// One connection to a company's PostgreSQL database through libpq, with the
// statements it has prepared. It has no thread of its own: a pool lends it to
// one session's thread at a time, and only cancel() may be called from another.
// Every call may throw RemoteError with the database's own message.
class PgConnection
{
public:
    // Connects at once; a statement running longer than `statementTimeoutMs`
    // (0: no limit) is stopped by the database.
    PgConnection(const QString &connectionKeys, const QString &database, qint64 statementTimeoutMs);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    ResultSet query(const QString &sql, const SqlParams &params, qint64 maxBytes);
    void query(const QString &sql, const SqlParams &params, RowSink &rows);
    ExecResult exec(const QString &sql, const SqlParams &params);
    // The server's own statements: transaction control and savepoints.
    void command(const char *sql);
    // The server's own statements (one each, without parameters) to run just before the
    // next statement, in its round trip when that statement is prepared already. When
    // one of them fails the statement does not run, and NotRun is thrown.
    void runBeforeNext(const QList<QByteArray> &commands) { m_before = commands; }
    class NotRun : public RemoteError
    {
    public:
        using RemoteError::RemoteError;
    };

    // Connected, inside a transaction that can go on.
    bool inTransaction() const;
    // A row it read grew its buffer, which it keeps: closed when given back.
    bool keepsLargeBuffer() const;
    // Connected, with no transaction left open: fit to be lent again.
    bool reusable() const;
    // Nothing came from the database while the connection lay idle: a server that
    // restarted or ended it has closed its side, or told why before it did.
    bool quietSinceLent() const;
    // Stops the statement under way; safe from any thread while the connection lives.
    void cancel();
    // How the backend of a connection let go is ended at the database, from another of the
    // company's connections: called with the backend's process id before the session that
    // let it go goes on.
    void endAtDatabaseWith(std::function<void(int)> end) { m_endAtDatabase = std::move(end); }
    // Puts the session back as a new connection has it: begun as the connection passes
    // to another session, finished (true when it worked) before that one uses it.
    void startReset();
    bool finishReset();

private:
    struct Prepared {
        QByteArray name;
        QStringList names; // the client's parameter names, in placeholder order
    };
    using Result = std::unique_ptr<pg_result, void (*)(pg_result *)>;
    // Each row of a statement: a result and the row's number in it.
    using RowReader = std::function<void(const pg_result *, int)>;

    void send(const QString &sql, const SqlParams &params);
    pg_result *nextResult(IncomingRow &row);
    void abandon(const QString &why);
    void throwIfAbandoned() const;
    Result run(
        const QString &sql, const SqlParams &params,
        const RowReader &onRow = [](const pg_result *, int) {});
    static bool passedOn(const pg_result *r, const RowReader &onRow);
    void runBefore(const QList<QByteArray> &commands);
    Result runPipelined(const QList<QByteArray> &commands, const Prepared &p,
                        const QVariantList &values, const RowReader &onRow);
    void forgetIfStale(const QString &sql, const pg_result *failure);
    const Prepared *prepared(const QString &sql);
    void forgetPrepared();
    Result checked(pg_result *result);
    // Where a result's column comes from: a table's id and the column's number in it.
    struct ColumnOrigin {
        unsigned int table;
        int number;
    };
    // Text columns taken straight from a company table get the length its description
    // gives, which PostgreSQL's citext does not carry.
    void setTextLengths(QList<ColumnInfo> &columns, const QList<ColumnOrigin> &origins);

    pg_conn *m_conn = nullptr;
    int m_backendPid = 0;
    std::function<void(int)> m_endAtDatabase;
    KeptBuffer m_keptBuffer;
    QByteArray m_settings;    // the server's own, made at the start and after each reset
    bool m_resetting = false; // a reset was begun, its answer not read yet
    bool m_resetSent = false;
    pg_cancel *m_cancel = nullptr;
    std::atomic<bool> m_cancelSent{false}; // for the statement under way
    // Why the connection was let go in the middle of a result; empty while it serves.
    QString m_abandoned;
    static constexpr qsizetype CachedStatements = 100;
    static constexpr qsizetype CachedTextLength = 16 * 1024; // characters
    static constexpr qsizetype CachedTextTotal = 512 * 1024;
    QList<QByteArray> m_before; // to run with the next statement
    QHash<QString, Prepared> m_prepared;
    // By table id, each column's length by its number (0: none); tables of other schemas
    // and temporary ones with no columns.
    QHash<unsigned int, QHash<int, int>> m_textLengths;
    qsizetype m_cachedTextLength = 0;
    quint64 m_nextName = 0;
};
