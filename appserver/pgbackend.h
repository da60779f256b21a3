#pragma once

#include "backend.h"

#include <QSqlDatabase>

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
    ResultSet fetch(const QString &sql, const SqlParams &params, qint64 maxBytes);
    ExecResult execute(const QString &sql, const SqlParams &params);

    QString m_name;
    qint64 m_statementTimeoutMs;
    pg_cancel *m_cancel = nullptr;
    bool m_inTransaction = false;
};
