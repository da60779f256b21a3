/*
 * Saves a contract's final settlement and lists the statements that undo one. Sql::on binds query
 * and exec to a remote connection. save first claims the contract by moving zjs from 0 to 1, then
 * checks the bills can be read, and then writes the closing bills or refuses when stored or out
 * material remains. After that it balances the deposit, stores the statement lines and the
 * all-fees receipt, and updates the contract row last. undo returns, in order, the header take,
 * the closing bills' deletes, the receipts and lines written by save, and the reopening of the
 * contract.
 */
#include "finalsettlement.h"

#include "billfigures.h"
#include "closingbills.h"
#include "documentheader.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "settlementrecords.h"

namespace finalsettlement
{

using namespace rentvalues;

// Both lambdas capture the connection by reference, so the returned Sql must not outlive it; each
// call passes a BoundStatement's text and parameters straight through.
Sql Sql::on(RemoteConnection &connection)
{
    return {[&connection](const BoundStatement &s) { return connection.query(s.sql, s.params); },
            [&connection](const BoundStatement &s) { return connection.exec(s.sql, s.params); }};
}

// Thrown by save when stored material remains and the statement did not count its value.
QString storageRefusal()
{
    return QStringLiteral("该合同存在暂存材料，因此不能做合同总结帐处理！\n"
                          "请在结算中心的折算管理中做折算处理或者做材料退回处理后，"
                          "再做合同总结帐处理！");
}

// Thrown by save when material is still out and the statement did not settle its loss.
QString materialOutRefusal()
{
    return QStringLiteral("该合同存在租的材料，因此不能做合同总结帐处理！\n"
                          "请在结算中心的丢赔管理中做丢赔处理后，再做总结帐处理！");
}

// Thrown by save when the deposit balance is positive and the statement did not offset it.
QString depositRefusal()
{
    return QStringLiteral("该合同存在未退还的押金，不能做合同总结帐处理！\n"
                          "请在客户缴费管理中做退押金处理后，再做总结帐处理！");
}

// Thrown by save when the zjs claim touches no row but the contract row still exists.
QString alreadySettled()
{
    return QStringLiteral("该合同已经做过总结帐！");
}

// Asks billfigures for the contract's rent-table bills that cannot be read, running each of its
// queries through sql; any named bill refuses the save with a message that lists them.
void requireReadable(const Sql &sql, int htBh)
{
    const QStringList named = billfigures::unreadableBills(
        [&sql](const QString &text, const SqlParams &params) {
            return sql.query({text, params});
        },
        billfigures::Scope{billfigures::rentTables(billfigures::ledgerReads(true)), htBh, 0});
    if (!named.isEmpty())
        throw SaveRefused(billfigures::unreadableMessage(named));
}

namespace
{

// A receipt row of the save. Its amount is stored positive with its direction: `szfs` 1 money
// in, 2 money out; a negative amount goes the other way.
void writeReceipt(const Sql &sql, const Statement &s, const QString &operatorName,
                  const Money &amount, int kind, int direction, const QString &remark)
{
    // A negative amount flips the direction: -50 with direction 2 stores fy 50 with szfs 1 (3 -
    // 2).
    const bool reversed = amount < Money();
    // The bzh of ClosingNumber and the remark are what undo matches to delete this row again.
    sql.exec({QStringLiteral("insert into jf(jfrq,fy,bzh,kpr,ht_bh,bz,fy_lx,sffs,qr,szfs) "
                             "values(:_jfrq,:_fy,:_bzh,:_kpr,:_ht_bh,:_bz,:_fy_lx,:_sffs,:_qr,"
                             ":_szfs)"),
              {{"_jfrq", s.SettleDate},
               {"_fy", value(reversed ? -amount : amount)},
               {"_bzh", ClosingNumber},
               {"_kpr", operatorName},
               {"_ht_bh", s.HtBh},
               {"_bz", remark},
               {"_fy_lx", kind},
               {"_sffs", 1},
               {"_qr", 0},
               {"_szfs", reversed ? 3 - direction : direction}}});
}

} // namespace

void save(const Sql &sql, const Statement &s, const QString &operatorName)
{
    // One parameter set is shared by every statement below that filters on the contract alone.
    const SqlParams contract = contractParams(s.HtBh, {"_ht_bh"});
    // Claimed first: a second window saving the same contract finds it settled, and never
    // writes a second set of closing bills.
    if (sql.exec({QStringLiteral("update htkzb set zjs=1 where ht_bh=:_ht_bh and zjs=0"), contract})
            .rowsAffected != 1) {
        // No row claimed: a missing contract row means it was deleted, otherwise another save has
        // settled it.
        const bool gone =
            sql.query({QStringLiteral("select ht_bh from htkzb where ht_bh=:_ht_bh"), contract})
                .rows.isEmpty();
        throw SaveRefused(gone ? documentheader::deletedChosenContract() : alreadySettled());
    }
    // Checked after the claim and before any closing bill or receipt is written.
    requireReadable(sql, s.HtBh);

    // Either the storage closing bills are written, or any stored material refuses the save; the
    // loss check below follows the same pattern.
    if (s.options.CountStorageValue)
        writeClosingBills(sql, storageClosing, s, operatorName);
    else if (anyStored(sql, s.HtBh))
        throw SaveRefused(storageRefusal());
    if (s.options.SettleMaterialLoss)
        writeClosingBills(sql, returnClosing, s, operatorName);
    else if (anyOut(sql, s.HtBh))
        throw SaveRefused(materialOutRefusal());

    // The deposit balance is the deposit and deposit-return receipts (fy_lx 2 and 3), with money
    // in counted positive, money out negative and any other direction as 0. No row gives zero.
    const ResultSet deposit = sql.query(
        {QStringLiteral("select sum(case when szfs=1 then fy when szfs=2 then 0-fy else 0 end) "
                        "as yq from jf where ht_bh=:_ht_bh and ((fy_lx=2) or (fy_lx=3))"),
         contract});
    const Money held = Money::fromDecimal(
        deposit.rows.isEmpty() ? Decimal() : decimalOf(deposit.rows[0][0], MoneyPlaces));
    // With the offset, a kind-3 money-out receipt cancels the balance. A held 500 writes fy 500
    // with szfs 2. A held -200 writes fy 200 with szfs 1. Either way the deposit receipts then sum
    // to zero. Without the offset, only a positive balance refuses.
    if (s.options.OffsetDeposit) {
        if (held != Money())
            writeReceipt(sql, s, operatorName, held, 3, 2, DepositOffsetText);
    } else if (held > Money()) {
        throw SaveRefused(depositRefusal());
    }

    // sn_no takes the line's index, so reading by sn_no gives the lines back in statement order; a
    // line without a price stores a null dj.
    for (int i = 0; i < s.lines.size(); ++i) {
        const Line &l = s.lines[i];
        sql.exec({QStringLiteral("insert into zjzqd(sz,lb,clmc,dj,jh,hj,strsl,ht_bh,sn_no) "
                                 "values(:_sz,:_lb,:_clmc,:_dj,:_jh,:_hj,:_strsl,:_ht_bh,:_sn_no)"),
                  {{"_sz", l.sz},
                   {"_lb", l.lb},
                   {"_clmc", l.clmc},
                   {"_dj", l.dj ? value(*l.dj) : QVariant()},
                   {"_jh", value(l.jh)},
                   {"_hj", value(l.hj)},
                   {"_strsl", l.strsl},
                   {"_ht_bh", s.HtBh},
                   {"_sn_no", i}}});
    }
    // The all-fees receipt is kind 1 and money in; a negative total is stored as money out.
    writeReceipt(sql, s, operatorName, s.AllFeesAmount(), 1, 1, AllFeesText);

    // Written last, and records the totals and the four options; zjs is set again alongside them.
    sql.exec({QStringLiteral("update htkzb set is_delete=:_is_delete,yjfy=:_yjfy,"
                             "js_zczf=:_js_zczf,js_zljz=:_js_zljz,jsfy=:_jsfy,jsr=:_jsr,"
                             "js_zccljz=:_js_zccljz,js_cyj=:_js_cyj,js_rq=:_js_rq,zjs=:_zjs "
                             "where ht_bh=:_ht_bh"),
              {{"_is_delete", 0},
               {"_yjfy", value(s.IncomeTotal)},
               {"_js_zczf", int(s.options.OffsetStorageRent)},
               {"_js_zljz", int(s.options.SettleMaterialLoss)},
               {"_jsfy", value(s.ReceivableTotal)},
               {"_jsr", operatorName},
               {"_js_zccljz", int(s.options.CountStorageValue)},
               {"_js_cyj", int(s.options.OffsetDeposit)},
               {"_js_rq", s.SettleDate},
               {"_zjs", 1},
               {"_ht_bh", s.HtBh}}});
}

// What the cancel undoes of a settlement, its key row left.
QList<BoundStatement> undo(int htBh)
{
    // Each parameter set extends the previous one: closing adds the closing number, and receipts
    // also adds the two remarks the save wrote.
    const SqlParams contract = contractParams(htBh, {"_ht_bh"});
    SqlParams closing = contract;
    closing.insert(QStringLiteral("_number"), ClosingNumber);
    SqlParams receipts = closing;
    receipts.insert(QStringLiteral("_all_fees"), AllFeesText);
    receipts.insert(QStringLiteral("_deposit"), DepositOffsetText);
    // The contract's header first, as the settlement and the contract's other saves take it.
    QList<BoundStatement> statements{documentheader::take(
        QStringLiteral("htkzb"), QStringLiteral("ht_bh"), htBh, QStringLiteral("zt"))};
    // For each closing bill kind, own matches its head rows by number, contract and dj_lx; the
    // detail rows are deleted first because their delete finds them through those heads.
    for (const ClosingBill *bill : {&storageClosing, &returnClosing}) {
        const QString own =
            QStringLiteral("%1.%2=:_number and %1.ht_bh=:_ht_bh and %1.dj_lx=%3")
                .arg(QLatin1String(bill->taken) + QStringLiteral("zz"), QLatin1String(bill->number))
                .arg(bill->kind);
        statements << BoundStatement{
            QStringLiteral("delete from %1mxz where exists (select 1 from %1zz where "
                           "%1zz.dj_bh=%1mxz.dj_bh and %2)")
                .arg(QLatin1String(bill->taken), own),
            closing};
        statements << BoundStatement{
            QStringLiteral("delete from %1zz where %2").arg(QLatin1String(bill->taken), own),
            closing};
    }
    // Only the receipts save wrote are removed: kind 1 with the all-fees remark or kind 3 with the
    // deposit remark, under the closing number.
    statements << BoundStatement{
        QStringLiteral("delete from jf where bzh=:_number and ht_bh=:_ht_bh and "
                       "((fy_lx=1 and bz=:_all_fees) or (fy_lx=3 and bz=:_deposit))"),
        receipts};
    statements << BoundStatement{QStringLiteral("delete from zjzqd where ht_bh=:_ht_bh"), contract};
    SqlParams reopen = contract;
    reopen.insert(QStringLiteral("_jsfy"), 0);
    reopen.insert(QStringLiteral("_zjs"), 0);
    // Reopening clears only jsfy and zjs; js_rq, yjfy and the option columns keep what save wrote.
    statements << BoundStatement{
        QStringLiteral("update htkzb set jsfy=:_jsfy, zjs=:_zjs where ht_bh=:_ht_bh"), reopen};
    return statements;
}

} // namespace finalsettlement
