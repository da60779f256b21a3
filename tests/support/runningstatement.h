#pragma once

#include "testserver.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <unistd.h>

// Tells when the server runs a statement that keeps the processor busy, sent after the watch
// was made. PostgreSQL is asked for an active session running it; on SQLite the statement
// runs in the server's own process, which is seen spending the processor's time on it.
class RunningStatement
{
public:
    // `fragment`: a piece of the statement's text, as PostgreSQL shows it.
    RunningStatement(TestServer &server, const QString &fragment)
        : m_postgres(server.backend() == TestServer::Backend::Postgres),
          m_name(QStringLiteral("statement watch %1").arg(quintptr(this))), m_fragment(fragment)
    {
        if (m_postgres) {
            server.pgAdminDatabase(m_name);
        } else {
            m_processId = server.processId();
            m_spentBefore = spentMs();
        }
    }
    ~RunningStatement()
    {
        if (m_postgres)
            QSqlDatabase::removeDatabase(m_name);
    }
    RunningStatement(const RunningStatement &) = delete;
    RunningStatement &operator=(const RunningStatement &) = delete;

    // Whether the statement runs, within 30 seconds.
    bool running() const
    {
        return QTest::qWaitFor(
            [&] { return m_postgres ? activeOnPostgres() : spentMs() - m_spentBefore >= BusyMs; },
            30000);
    }

private:
    // Far more than the server spends on anything but a statement at work.
    static constexpr qint64 BusyMs = 200;

    bool activeOnPostgres() const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(QStringLiteral("select count(*) from pg_stat_activity where "
                                 "datname=current_database() and state='active' and "
                                 "strpos(query, ?) > 0 and pid <> pg_backend_pid()"));
        q.addBindValue(m_fragment);
        return q.exec() && q.next() && q.value(0).toInt() > 0;
    }

    // The processor time the server's process has spent, user and system.
    qint64 spentMs() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_processId));
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray line = stat.readAll();
        // The fields after the name in parentheses, from the state on: user time is the 12th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return 0;
        const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
        return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
    }

    bool m_postgres;
    QString m_name;
    QString m_fragment;
    qint64 m_processId = 0;
    qint64 m_spentBefore = 0;
};
