/*
 * Writes the closing bills of a final settlement and tells whether any are needed. netPieces nets
 * the contract's pieces per warehouse and specification, the added bills against the closing
 * kind's own bills. writeClosingBills walks those rows, opening a header whenever the warehouse
 * changes. anyOut nets issue against receipt bills per material in settlement units.
 */
#include "closingbills.h"

#include "materialbalances.h"
#include "rentvalues.h"
#include "settlementrecords.h"

#include <QMap>

namespace finalsettlement
{

using namespace rentvalues;

namespace
{

// Net pieces per warehouse and specification: the added bills less the closing bill's kind.
QList<QVariantList> netPieces(const Sql &sql, const ClosingBill &bill, int htBh)
{
    // For storageClosing the zcd bills count positive and the zcthd bills negative; contractParams
    // binds the contract key under both branch names.
    const QString text =
        QStringLiteral("select ck_bh,clgg_bh,sum(sl) as sl from ( "
                       " select ck_bh,clgg_bh,sum(sl) as sl from %1mxz,%1zz where "
                       "%1mxz.dj_bh=%1zz.dj_bh and ht_bh=:a_hb_bh group by ck_bh,clgg_bh "
                       " union all "
                       " select ck_bh,clgg_bh,sum(0-sl) as sl from %2mxz,%2zz where "
                       "%2mxz.dj_bh=%2zz.dj_bh and ht_bh=:b_hb_bh group by ck_bh,clgg_bh "
                       " ) dj group by ck_bh,clgg_bh order by ck_bh,clgg_bh")
            .arg(QLatin1String(bill.added), QLatin1String(bill.taken));
    QList<QVariantList> rows;
    // Rows whose net is zero are dropped, so a specification fully taken back gets no line.
    for (const QVariantList &row :
         sql.query({text, contractParams(htBh, {"a_hb_bh", "b_hb_bh"})}).rows)
        if (!decimalOf(row[2], PiecePlaces).isZero())
            rows.append(row);
    return rows;
}

} // namespace

void writeClosingBills(const Sql &sql, const ClosingBill &bill, const Statement &s,
                       const QString &operatorName)
{
    const QString header = QLatin1String(bill.taken) + QStringLiteral("zz");
    const QString lines = QLatin1String(bill.taken) + QStringLiteral("mxz");
    QVariant previousWarehouse;
    qint64 djBh = 0;
    int position = 0;
    for (const QVariantList &row : netPieces(sql, bill, s.HtBh)) {
        // Relies on netPieces ordering by ck_bh, so rows of one warehouse are adjacent. Example:
        // rows (1,a), (1,b), (2,a) give two headers with two and one lines.
        if (djBh == 0 || row[0] != previousWarehouse) {
            SqlParams h{{"_number", ClosingNumber}, {"_rq", s.SettleDate},
                        {"_kpr", operatorName},     {"_ck_bh", row[0]},
                        {"_ht_bh", s.HtBh},         {"_bz", QString::fromUtf8(bill.remark)},
                        {"_dj_lx", bill.kind}};
            QString columns =
                QStringLiteral("%1,rq,kpr,ck_bh,ht_bh,bz,dj_lx").arg(QLatin1String(bill.number));
            QString values = QStringLiteral(":_number,:_rq,:_kpr,:_ck_bh,:_ht_bh,:_bz,:_dj_lx");
            if (bill.withReceiver) {
                columns += QStringLiteral(",slr");
                values += QStringLiteral(",:_slr");
                h.insert(QStringLiteral("_slr"), operatorName);
            }
            djBh = sql.exec({QStringLiteral("insert into %1(%2) values(%3)")
                                 .arg(header, columns, values),
                             h})
                       .newId.toLongLong();
            previousWarehouse = row[0];
            position = 0;
        }
        SqlParams l{
            {"_sl", value(decimalOf(row[2], PiecePlaces))}, {"_clgg_bh", row[1]}, {"_dj_bh", djBh}};
        // position restarts with each header: warehouse 1's lines get bh 0 and 1, and warehouse
        // 2's restart at 0.
        if (bill.numberedLines) {
            l.insert(QStringLiteral("_bh"), position++);
            l.insert(QStringLiteral("_xld"), 0);
            sql.exec({QStringLiteral("insert into %1(bh,sl,clgg_bh,xld,dj_bh) "
                                     "values(:_bh,:_sl,:_clgg_bh,:_xld,:_dj_bh)")
                          .arg(lines),
                      l});
        } else {
            sql.exec({QStringLiteral("insert into %1(sl,clgg_bh,dj_bh) "
                                     "values(:_sl,:_clgg_bh,:_dj_bh)")
                          .arg(lines),
                      l});
        }
    }
}

bool anyStored(const Sql &sql, int htBh)
{
    return !netPieces(sql, storageClosing, htBh).isEmpty();
}

bool anyOut(const Sql &sql, int htBh)
{
    const ResultSet r =
        sql.query({QStringLiteral("select cl_bh,cs,sum(sl) as sl from ( "
                                  " select clgg_bh, sl from fldmxz where exists "
                                  "  (select 1 from  fldzz where fldzz.dj_bh=fldmxz.dj_bh and "
                                  "ht_bh=:a_ht_bh) "
                                  " union all  "
                                  " select clgg_bh,(0-sl) as sl from sldmxz where exists "
                                  " (select 1 from  sldzz where sldzz.dj_bh=sldmxz.dj_bh and "
                                  "ht_bh=:b_ht_bh) "
                                  " ) dj,clbz where clbz.clgg_bh=dj.clgg_bh group by cl_bh,cs"),
                   contractParams(htBh, {"a_ht_bh", "b_ht_bh"})});
    // Pieces times cs are summed per material, so specifications can cancel: 10 out at cs 2 and 20
    // back at cs 1 give 0.
    QMap<qint64, Decimal> quantities;
    for (const PieceRow &p : pieceRows(r))
        quantities[p.clBh] += p.sl * p.cs;
    for (const Decimal &q : quantities)
        if (!q.isZero())
            return true;
    return false;
}

} // namespace finalsettlement
