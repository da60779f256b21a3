/*
 * Reads contracts' receipts from `jf` and turns a finished late-fee walk into the netting
 * statements' closing rows. storedReceipts is the one-contract case of storedReceiptsByContract,
 * whose query storedReceiptsStatement builds; rowsOf needs no connection.
 */
#include "arrearssummary.h"

#include "boundlist.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;

namespace arrearssummary
{

QList<latefeewalk::ReceiptRow> storedReceipts(RemoteConnection &connection, int ht_bh,
                                              const QDate &end)
{
    // value() gives an empty list when the contract has no receipt up to the day.
    return storedReceiptsByContract(connection, {ht_bh}, end).value(ht_bh);
}

QString storedReceiptsStatement(const QString &contracts)
{
    // Ordering by contract, kind and record number gives each contract's list one order on either
    // backend.
    return QStringLiteral("select ht_bh,fy_lx,jfrq,szfs,fy from jf where ht_bh in (%1) "
                          "and jfrq<=:_jfrq order by ht_bh,fy_lx,jf_bh")
        .arg(contracts);
}

QHash<int, QList<latefeewalk::ReceiptRow>>
storedReceiptsByContract(RemoteConnection &connection, const QList<int> &ht_bhs, const QDate &end)
{
    QHash<int, QList<latefeewalk::ReceiptRow>> out;
    // No contracts: no query is sent and the hash stays empty.
    if (ht_bhs.isEmpty())
        return out;
    SqlParams params{{QStringLiteral("_jfrq"), end}};
    const QString markers = boundList(ht_bhs, QStringLiteral("_ht_bh"), params);
    const ResultSet r = connection.query(storedReceiptsStatement(markers), params);
    // Rows come in statement order, so each contract's list keeps the kind and record order; a
    // contract without receipts gets no entry.
    for (int i = 0; i < r.rows.size(); ++i)
        out[intOf(r.value(i, QStringLiteral("ht_bh")))].append(
            {dateOf(r.value(i, QStringLiteral("jfrq"))), intOf(r.value(i, QStringLiteral("fy_lx"))),
             intOf(r.value(i, QStringLiteral("szfs"))),
             decimalOf(r.value(i, QStringLiteral("fy")), 4)});
    return out;
}

QList<latefeewalk::Receipt> rentReceipts(RemoteConnection &connection, int ht_bh, const QDate &end)
{
    // The server negates the amount where szfs is 1, so money received comes back negative.
    const ResultSet r = connection.query(
        QStringLiteral("select fy_lx,jfrq,(case when szfs=1  then (0-fy) else fy \n"
                       " end) fy from jf where ht_bh=:_ht_bh and jfrq<=:_jfrq"),
        {{QStringLiteral("_ht_bh"), ht_bh}, {QStringLiteral("_jfrq"), end}});
    QList<latefeewalk::Receipt> receipts;
    for (int i = 0; i < r.rows.size(); ++i) {
        if (intOf(r.value(i, QStringLiteral("fy_lx"))) == 1)
            receipts.append({dateOf(r.value(i, QStringLiteral("jfrq"))),
                             decimalOf(r.value(i, QStringLiteral("fy")), 4)});
    }
    return receipts;
}

QList<NettingRow> rowsOf(const latefeewalk::Walk &walk, const Decimal &dailyRate, bool withTotal)
{
    QList<NettingRow> rows;
    auto add = [&rows](const QString &label, const Decimal &amount) {
        // A zero amount adds no row, so the late-fee or total row may be absent.
        if (amount.isZero())
            return;
        NettingRow row;
        row.XM = QStringLiteral("9.合同发生租费汇总");
        row.clmc = label;
        row.sl = RoundTo(amount, -2);
        rows.append(row);
    };
    add(QStringLiteral("缴费"), walk.receipts);
    add(QStringLiteral("其中滞纳金"), walk.lateFees + walk.receiptCredit);
    if (withTotal)
        add(dailyRate.isZero() ? QStringLiteral("总计欠租费")
                               : QStringLiteral("总计欠租费（含违约金）"),
            walk.owed());
    return rows;
}

} // namespace arrearssummary
