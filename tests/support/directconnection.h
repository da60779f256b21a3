#pragma once

#include "testserver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// A connection beside appserver's, straight to the company database: it holds a table while
// the operators save, and changes the schema as an older version left it.
class DirectConnection
{
public:
    explicit DirectConnection(const TestServer &server)
        : m_name(QStringLiteral("direct %1").arg(quintptr(this)))
    {
        if (server.backend() == TestServer::Backend::Postgres) {
            server.pgAdminDatabase(m_name);
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(server.sqlitePath(server.connectionName()));
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
            QVERIFY(db.open());
        }
    }
    ~DirectConnection() { QSqlDatabase::removeDatabase(m_name); }
    DirectConnection(const DirectConnection &) = delete;
    DirectConnection &operator=(const DirectConnection &) = delete;

    void exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(sql))
            QFAIL(qPrintable(sql + u' ' + q.lastError().text()));
    }
    // Whether the database takes `sql`: a value its columns cannot hold is refused.
    bool tryExec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        return q.exec(sql);
    }

private:
    QString m_name;
};

// On PostgreSQL, a third connection that holds `table` in share mode (others read it, none
// writes to it) until release(); on SQLite nothing, where the writers take turns anyway.
class TableHold
{
public:
    TableHold(const TestServer &server, const QString &table)
    {
        if (server.backend() != TestServer::Backend::Postgres)
            return;
        m_direct = std::make_unique<DirectConnection>(server);
        m_direct->exec(QStringLiteral("begin"));
        m_direct->exec(QStringLiteral("lock table %1 in share mode").arg(table));
    }
    void release()
    {
        if (m_direct)
            m_direct->exec(QStringLiteral("rollback"));
        m_direct.reset();
    }

private:
    std::unique_ptr<DirectConnection> m_direct;
};
