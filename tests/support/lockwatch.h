#pragma once

#include "remoteconnection.h"
#include "testserver.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

// Tells when saves of the company wait for a row that another connection holds. PostgreSQL
// is asked for its sessions waiting on a lock; SQLite's writers take turns in the appserver,
// so there the server's sessions waiting for their turn are counted.
class LockWatch
{
public:
    explicit LockWatch(TestServer &server)
        : m_server(server), m_sqlite(server.backend() == TestServer::Backend::Sqlite),
          m_name(QStringLiteral("lock watch %1").arg(quintptr(this)))
    {
        if (!m_sqlite)
            server.pgAdminDatabase(m_name);
    }
    ~LockWatch()
    {
        if (!m_sqlite)
            QSqlDatabase::removeDatabase(m_name);
    }
    LockWatch(const LockWatch &) = delete;
    LockWatch &operator=(const LockWatch &) = delete;

    // Whether `sessions` sessions wait for a lock, within 30 seconds.
    bool waiting(int sessions) const
    {
        if (m_sqlite)
            return QTest::qWaitFor([&] { return m_server.sessionsWaitingTurn() >= sessions; },
                                   30000);
        return QTest::qWaitFor(
            [&] {
                QSqlQuery q(QSqlDatabase::database(m_name));
                return q.exec(QStringLiteral(
                           "select count(*) from pg_stat_activity where "
                           "datname=current_database() and wait_event_type='Lock'")) &&
                       q.next() && q.value(0).toInt() >= sessions;
            },
            30000);
    }

private:
    const TestServer &m_server;
    bool m_sqlite;
    QString m_name;
};

// Lets go of what a third connection held for the saves to wait on. Where the saves did not
// wait, the server may have ended the long transaction already: the test then tells what the
// saves did instead of stopping here.
inline void releaseHold(RemoteConnection &holder)
{
    try {
        holder.rollback();
    } catch (const RemoteError &) {
    }
}
