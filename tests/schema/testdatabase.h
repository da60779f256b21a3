#pragma once

#include "demodata.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <vector>

// A fresh, empty database of one backend: a temporary SQLite file with the
// text collation registered, or a throwaway PostgreSQL database when
// QINTRA_TEST_PG holds libpq connection keys. Dropped again on destruction.
class TestDatabase
{
public:
    // SQLite always, PostgreSQL when configured; a backend that fails to
    // open is left out and reported by `failures`.
    static std::vector<std::unique_ptr<TestDatabase>> openAll(QStringList *failures);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString name() const { return m_dialect == Dialect::Sqlite ? "sqlite" : "postgres"; }
    Dialect dialect() const { return m_dialect; }

    // Each runs its statements in order and returns the first error, empty
    // when all of them ran.
    QString execute(const QStringList &statements) const;
    QString execute(const QList<SeedStatement> &statements) const;
    // The first value of the first row; an invalid QVariant on error or no row.
    // Numbers come as text, so decimals keep every digit the database gives.
    QVariant value(const QString &sql, const QVariantMap &params = {}) const;
    QStringList column(const QString &sql, const QVariantMap &params = {}) const;
    QStringList columnNames(const QString &table) const;

private:
    explicit TestDatabase(Dialect dialect);
    QString openSqlite();
    QString openPostgres(const QString &keys);
    QSqlDatabase db() const;

    Dialect m_dialect;
    QString m_connection;
    QTemporaryDir m_dir;
    QString m_pgDatabase;
    QString m_pgKeys;
};
