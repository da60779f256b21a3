/*
 * Builds and runs the take of a header row: an update that sets one column to itself, so it
 * changes nothing but locks the row until the save commits. When no row is affected, the save
 * stops with a SaveRefused that carries one of the message texts made here. takeContracts chains
 * these takes for a save's contracts. stored and contractOf are plain lookups by key.
 */
#include "documentheader.h"

#include "datamodule.h"
#include "fieldvalue.h"
#include "remoteconnection.h"

#include <algorithm>

namespace documentheader
{

QString deletedDocument()
{
    return QStringLiteral("对不起，这份单据已经被删除，不能保存！");
}

QString deletedContract()
{
    return QStringLiteral("对不起，这份合同已经被删除，不能保存！");
}

QString deletedChosenContract()
{
    return QStringLiteral("对不起，你选择的合同已经被删除，不能保存！");
}

BoundStatement take(const QString &table, const QString &key, const QVariant &id,
                    const QString &column, const QString &condition)
{
    // %2 stands twice, so the column is set to itself: take("htkzb", "ht_bh", 5, "zt", "bz=0")
    // gives "update htkzb set zt=zt where ht_bh=:_taken and bz=0".
    return {QStringLiteral("update %1 set %2=%2 where %3=:_taken%4")
                .arg(table, column, key,
                     condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition),
            {{QStringLiteral("_taken"), id}}};
}

void requireTaken(const ExecResult &taken, const QString &deletedText)
{
    // No row affected means the key matched nothing, or the condition left that row out.
    if (taken.rowsAffected == 0)
        throw SaveRefused(deletedText);
}

bool takeIfStored(RemoteConnection &rado, const QString &table, const QString &key,
                  const QVariant &id, const QString &column)
{
    const BoundStatement s = take(table, key, id, column);
    return rado.exec(s.sql, s.params).rowsAffected > 0;
}

void take(RemoteConnection &rado, const QString &table, const QString &key, const QVariant &id,
          const QString &column, const QString &deletedText)
{
    if (!takeIfStored(rado, table, key, id, column))
        throw SaveRefused(deletedText);
}

void takeContract(RemoteConnection &rado, int htBh)
{
    take(rado, QStringLiteral("htkzb"), QStringLiteral("ht_bh"), htBh, QStringLiteral("zt"),
         deletedChosenContract());
}

void takeLabourContract(RemoteConnection &rado, int nbhtBh, const QString &deletedText)
{
    take(rado, QStringLiteral("nblwhtzl"), QStringLiteral("nbht_bh"), nbhtBh,
         QStringLiteral("nblwhtbh"), deletedText);
}

QString deletedTeam(const QString &team)
{
    return QStringLiteral("对不起，你选择的%1已经被删除，不能保存！").arg(team);
}

QString deletedPick(const QString &what, const QString &name)
{
    // An empty name falls back to `what` alone; otherwise the name is quoted after it, as in
    // 职员“name”.
    return deletedTeam(name.isEmpty() ? what : QStringLiteral("%1“%2”").arg(what, name));
}

bool stored(RemoteConnection &rado, const QString &table, const QString &key, const QVariant &id)
{
    return !rado.query(QStringLiteral("select 1 from %1 where %2=:_stored").arg(table, key),
                       {{QStringLiteral("_stored"), id}})
                .rows.isEmpty();
}

void takeContracts(RemoteConnection &rado, int chosen, int stored)
{
    // chosen=7, stored=3 takes 3 first, then 7; an id of 0 or less is skipped.
    for (const int htBh : {std::min(chosen, stored), std::max(chosen, stored)}) {
        if (htBh <= 0)
            continue;
        if (htBh == chosen) {
            takeContract(rado, htBh);
        } else {
            const BoundStatement s =
                take(QStringLiteral("htkzb"), QStringLiteral("ht_bh"), htBh, QStringLiteral("zt"));
            // The row count is not checked here, so a stored contract already deleted never
            // refuses the save.
            rado.exec(s.sql, s.params);
        }
        // When both ids are equal, both loop entries are that one id, and this return keeps it
        // from being taken twice.
        if (chosen == stored)
            return;
    }
}

int contractOf(RemoteConnection &rado, const QString &table, const QString &key, int id,
               const QString &column)
{
    const ResultSet r =
        rado.query(QStringLiteral("select %1 from %2 where %3=:_named").arg(column, table, key),
                   {{QStringLiteral("_named"), id}});
    // The first column of the first row; no row gives 0.
    return r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.rows[0].value(0)));
}

} // namespace documentheader
