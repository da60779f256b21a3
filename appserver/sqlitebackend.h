#pragma once

#include "backend.h"

#include <QHash>

struct sqlite3;
struct sqlite3_stmt;

// The server's own connection to a company's SQLite file: WAL, foreign keys,
// the pinyin collation, the central database attached as "tavo".
class SqliteBackend : public Backend
{
public:
    SqliteBackend(const QString &path, const QString &centralDbPath, int busyTimeoutMs);
    ~SqliteBackend() override;

    ResultSet query(const QString &sql, const SqlParams &params, qint64 maxBytes) override;
    ExecResult exec(const QString &sql, const SqlParams &params) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool isPostgres() const override { return false; }

    sqlite3 *handle() const { return m_db; }
    void execScript(const QString &sql); // several statements, no parameters

private:
    struct Prepared
    {
        sqlite3_stmt *stmt = nullptr;
        QStringList names;
    };
    Prepared &prepare(const QString &sql);
    void bind(Prepared &p, const SqlParams &params);
    [[noreturn]] void fail(const QString &context) const;

    sqlite3 *m_db = nullptr;
    QHash<QString, Prepared> m_cache;
};

// Opens (creating when missing) a SQLite file with the server's settings.
sqlite3 *openSqliteFile(const QString &path, int busyTimeoutMs);
