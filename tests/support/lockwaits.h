#pragma once

#include "testserver.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

// Whether `n` sessions of the company wait for a row lock, as seen through the administrator's
// connection `watcher` (TestServer::pgAdminDatabase); on SQLite, whose writers take turns in the
// server, after a pause long enough for them to reach their turn.
inline bool waitingForLocks(TestServer &server, const QString &watcher, int n = 1)
{
    if (server.backend() == TestServer::Backend::Sqlite) {
        QThread::msleep(1500);
        return true;
    }
    return QTest::qWaitFor(
        [&] {
            QSqlQuery q(QSqlDatabase::database(watcher));
            return q.exec(
                       QStringLiteral("select count(*) from pg_stat_activity where "
                                      "datname=current_database() and wait_event_type='Lock'")) &&
                   q.next() && q.value(0).toInt() >= n;
        },
        30000);
}
