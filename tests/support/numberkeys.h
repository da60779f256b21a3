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

// Turns the company into one an older version made, without the keys, whose documents in
// `table` already repeat a number, and brings it up to date as the program does at its start.
inline void makeOlderCompany(TestServer &server, const QString &table, const QString &column)
{
    {
        DirectConnection direct(server);
        for (const auto &[t, c] : numberedTables())
            direct.exec(QStringLiteral("drop index if exists ux_%1_%2").arg(t, c));
        direct.exec(QStringLiteral("drop table if exists djbh_lock"));
        for (int i = 0; i < 2; ++i)
            direct.exec(QStringLiteral("insert into %1(%2) values('OLD0001')").arg(table, column));
    }
    Tdata data;
    data.RADO().open(server.options());
    SchemaUpgrade(data.RADO()).run({});
}
