#pragma once

#include "backend.h"
#include "writerqueue.h"

#include <QHash>
#include <atomic>
#include <memory>

class DecimalBounds;
struct sqlite3;
struct sqlite3_stmt;

// A client's connection to its company's SQLite file: WAL, foreign keys, the
// pinyin collation, the central database attached read-only as "tavo". What the
// client's SQL may do is fenced: no other file can be reached or made, the
// connection's safety settings and the transaction stay the server's, every
// statement stays within limits that fit a session's stack, and a statement
// stops at the time limit or when its client has gone.
class SqliteBackend : public Backend
{
public:
    SqliteBackend(const QString &path, const QString &centralDbPath, const ServerLimits &limits);
    ~SqliteBackend() override;

    void streamQuery(const QString &sql, const SqlParams &params, RowSink &rows) override;
    ExecResult exec(const QString &sql, const SqlParams &params) override;
    ResultSet drawFromCounter(const QString &sql, const SqlParams &params) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool holdsSessionState() override;
    bool transactionEnded() override;
    bool isPostgres() const override { return false; }

    sqlite3 *handle() const { return m_db; }
    void execScript(const QString &sql); // several statements, no parameters

private:
    struct Prepared {
        sqlite3_stmt *stmt = nullptr;
        QStringList names;
    };
    static int authorize(void *self, int action, const char *first, const char *second,
                         const char *database, const char *trigger);
    void close();
    Prepared &prepare(const QString &sql);
    void bind(Prepared &p, const SqlParams &params);
    int step(sqlite3_stmt *stmt);
    // A write outside a transaction waits for its turn like a transaction does.
    std::unique_ptr<TurnQueue::Turn> turnFor(sqlite3_stmt *stmt);
    [[noreturn]] void fail(const QString &context) const;

    sqlite3 *m_db = nullptr;
    std::unique_ptr<DecimalBounds> m_bounds;
    static constexpr qsizetype CachedStatements = 200;
    static constexpr qsizetype CachedTextLength = 16 * 1024; // characters
    static constexpr qsizetype CachedTextTotal = 512 * 1024;
    QHash<QString, Prepared> m_cache;
    qsizetype m_cachedTextLength = 0;
    Prepared m_oneOff; // a statement too long to keep, until the next one
    qint64 m_statementTimeoutMs;
    qint64 m_writerWaitMs;
    std::shared_ptr<TurnQueue> m_writers;
    std::unique_ptr<TurnQueue::Turn> m_turn; // held from begin to commit or rollback
    // Counters drawn in the open transaction, drawn again after a rollback.
    QList<QPair<QString, SqlParams>> m_draws;
    bool m_serverStatement = false;     // the server's own transaction control runs
    std::atomic<bool> m_stopped{false}; // why the running statement was interrupted
};

// Opens (creating when missing, readable by the server's user only) a SQLite file with
// the server's settings.
sqlite3 *openSqliteFile(const QString &path, int busyTimeoutMs);
