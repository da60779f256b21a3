#pragma once

#include "backend.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>

struct pg_cancel;

// A session's connection to a company's PostgreSQL database through Qt's driver.
class PgBackend : public Backend
{
public:
    // A statement running longer than `statementTimeoutMs` (0: no limit) is stopped.
    PgBackend(const QString &connectionKeys, const QString &database,
              qint64 statementTimeoutMs = 0);
    ~PgBackend() override;

    ResultSet query(const QString &sql, const SqlParams &params, qint64 maxBytes) override;
    ExecResult exec(const QString &sql, const SqlParams &params) override;
    ResultSet drawFromCounter(const QString &sql, const SqlParams &params) override;
    void beginTransaction() override;
    void commitTransaction() override;
    void rollbackTransaction() override;
    bool isPostgres() const override { return true; }

    // Opens a Qt connection from libpq-style keys ("host=... port=... user=...").
    static QSqlDatabase connect(const QString &name, const QString &connectionKeys,
                                const QString &database);

private:
    // Runs a client's statement, cancelled in the database as soon as its client
    // leaves or the server stops.
    template <typename Work> auto cancellable(Work work);
    QSqlQuery &prepared(QSqlDatabase db, const QString &sql, const SqlParams &params);
    template <typename Work>
    auto statement(Work work) -> decltype(work(std::declval<QSqlDatabase>()));

    struct Prepared {
        std::shared_ptr<QSqlQuery> query; // not to be copied itself
        QStringList names;
    };
    static constexpr qsizetype CachedStatements = 100;
    static constexpr qsizetype CachedTextLength = 16 * 1024;
    QHash<QString, Prepared> m_prepared;
    QSqlQuery m_oneOff;
    QString m_connectionKeys;
    QString m_database;
    QString m_name;
    qint64 m_statementTimeoutMs;
    pg_cancel *m_cancel = nullptr;
    bool m_inTransaction = false;
    // A connection of its own for counters drawn while a transaction is open.
    std::unique_ptr<PgBackend> m_counters;
};
