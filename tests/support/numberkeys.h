#pragma once

#include "directconnection.h"
#include "schemaupgrade.h"
#include "tdata.h"

// The numbers that must not repeat: the tables and their number columns.
inline const QList<std::pair<QString, QString>> &numberedTables()
{
    static const QList<std::pair<QString, QString>> tables = [] {
        QList<std::pair<QString, QString>> list;
        for (const char *key : {"fldzz.fldzbh", "sldzz.sldbh", "zcdzz.zcdbh", "zcthdzz.zcthdbh",
                                "zrdzz.zrdbh", "zrghdzz.zrghdbh", "gmrkd.rkdbh", "csdzz.csdbh",
                                "dbdzz.dbdbh", "pcdzz.pcdbh", "htkzb.htbh", "nblwhtzl.nblwhtbh"}) {
            const QStringList parts = QString::fromLatin1(key).split(u'.');
            list.append({parts[0], parts[1]});
        }
        return list;
    }();
    return tables;
}

// One data row per backend and kind of company: a new one with the number keys (`older` false)
// and an older one whose documents repeat a number and that takes the number lock instead.
inline void addCompanyAgeRows()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<bool>("older");
    for (TestServer::Backend backend : TestServer::backends())
        for (bool older : {false, true})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)),
                          older ? "older company" : "new company")
                << backend << older;
}

// The program's start on the company: it brings the company up to date.
inline void startProgram(const TestServer &server)
{
    Tdata data;
    data.RADO().open(server.options());
    SchemaUpgrade(data.RADO()).run({});
}

// Turns the company into one an older version made, without the keys and the tables that came
// with them, whose documents in `table` already repeat a number.
inline void makeOlderTables(TestServer &server, const QString &table, const QString &column)
{
    DirectConnection direct(server);
    for (const auto &[t, c] : numberedTables())
        direct.exec(QStringLiteral("drop index if exists ux_%1_%2").arg(t, c));
    for (const char *table : {"djbh_lock", "save_key"}) {
        direct.exec(QStringLiteral("drop table if exists %1").arg(QLatin1String(table)));
        // The function that trims a PostgreSQL table's texts came with the table.
        if (server.backend() == TestServer::Backend::Postgres)
            direct.exec(QStringLiteral("drop function if exists qintra_rtrim_%1()")
                            .arg(QLatin1String(table)));
    }
    for (int i = 0; i < 2; ++i)
        direct.exec(QStringLiteral("insert into %1(%2) values('OLD0001')").arg(table, column));
}

// An older company, brought up to date as the program does at its start.
inline void makeOlderCompany(TestServer &server, const QString &table, const QString &column)
{
    makeOlderTables(server, table, column);
    startProgram(server);
}

// One call of a plug-in the backup dialogs call, which must answer its result.
inline void callPlugin(RemoteConnection &c, const char *plugin, const QVariantMap &params)
{
    const QVariantMap answer = c.pluginCall(QLatin1String(plugin), params);
    QVERIFY2(answer.value(QStringLiteral("Result")).toBool(), plugin);
}

// Where the server's backups of the test lie, as the dialogs name the transfer folder.
inline QVariantMap backupFile(const TestServer &server, const QString &name)
{
    return {{QStringLiteral("Database"), server.connectionName()},
            {QStringLiteral("FileName"), QStringLiteral("d:\\Download\\") + name}};
}

// The server's backup of the company under `name`, and its restore, as the dialogs make them.
inline void backUp(const TestServer &server, const QString &name)
{
    callPlugin(*server.connect(), "Backup", backupFile(server, name));
}

inline void restore(const TestServer &server, const QString &name)
{
    const auto c = server.connect();
    const QVariantMap company{{QStringLiteral("Database"), server.connectionName()}};
    callPlugin(*c, "Use", {{QStringLiteral("Database"), QStringLiteral("master")}});
    callPlugin(*c, "Offline", company);
    callPlugin(*c, "Restore", backupFile(server, name));
    callPlugin(*c, "Online", company);
}

// A backup of an older company, restored over a company of this version and started: the
// older backup's documents in `table` repeat a number; the company it replaced had every key.
inline void restoreOlderCompany(TestServer &server, const QString &table, const QString &column)
{
    makeOlderTables(server, table, column);
    backUp(server, QStringLiteral("older"));
    server.connect()->exec(QStringLiteral("delete from %1 where %2='OLD0001'").arg(table, column));
    startProgram(server);
    restore(server, QStringLiteral("older"));
    startProgram(server);
}

// The numbered tables that have neither their unique key nor a lock row for the saves to take.
inline QStringList unguardedTables(RemoteConnection &rado, TestServer::Backend backend)
{
    const QString keys = backend == TestServer::Backend::Postgres
                             ? QStringLiteral("select 1 from pg_indexes where "
                                              "schemaname=current_schema() and indexname=:name")
                             : QStringLiteral("select 1 from sqlite_master where type='index' "
                                              "and name=:name");
    QStringList unguarded;
    for (const auto &[table, column] : numberedTables()) {
        const bool keyed =
            !rado.query(keys,
                        {{QStringLiteral("name"), QStringLiteral("ux_%1_%2").arg(table, column)}})
                 .rows.isEmpty();
        const bool locked = !rado.query(QStringLiteral("select 1 from djbh_lock where bm=:bm"),
                                        {{QStringLiteral("bm"), table}})
                                 .rows.isEmpty();
        if (!keyed && !locked)
            unguarded << table;
    }
    return unguarded;
}
