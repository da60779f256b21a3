#include "freightreports.h"

#include "decimal.h"
#include "fieldvalue.h"

namespace freightreports
{

BoundStatement tripList(const QString &plate, const QDate &start, const QDate &end)
{
    return {QStringLiteral("select * from nbys where cph like :_cph and (rq between :kssj and "
                           ":jssj)"),
            {{QStringLiteral("_cph"), plate},
             {QStringLiteral("kssj"), start},
             {QStringLiteral("jssj"), end}}};
}

namespace
{

using Test = StockRule::HeaderTest;

StockRule::UnionMember member(const char *prefix, const char *header, const char *lines,
                              const char *number, int kind, Test test = Test::Every)
{
    return {QLatin1String(prefix),
            QLatin1String(header),
            QLatin1String(lines),
            QLatin1String(number),
            kind,
            test};
}

// A line of a member as the summary weighs it: its bill (by kind and id), the plate, the
// pieces and the specification, with the contract or the region and the header's freight.
const StockRule::UnionShape customerLines{
    QStringLiteral("{kind} as lx,h.dj_bh as dj_bh,h.Cph as cph,h.ht_bh as ht_bh,"
                   "coalesce(h.yf,0) as djyf,m.clgg_bh as clgg_bh,m.sl as sl"),
    QStringLiteral("{period}")};
const StockRule::UnionShape stockLines{
    QStringLiteral("{kind} as lx,h.dj_bh as dj_bh,h.Cph as cph,h.dq_bh as dq_bh,"
                   "m.clgg_bh as clgg_bh,m.sl as sl"),
    QStringLiteral("{period}")};

QList<StockRule::UnionMember> allBills()
{
    return customerBills() + stockBills();
}

} // namespace

const QList<StockRule::UnionMember> &customerBills()
{
    static const QList<StockRule::UnionMember> members{
        member("_fl_", "fldzz", "fldmxz", "fldzbh", 1),
        member("_sl_", "sldzz", "sldmxz", "sldbh", 2),
        member("_zc_", "zcdzz", "zcdmxz", "zcdbh", 3),
        member("_th_", "zcthdzz", "zcthdmxz", "zcthdbh", 4),
        member("_zr_", "zrdzz", "zrdmxz", "zrdbh", 5),
        member("_gh_", "zrghdzz", "zrghdmxz", "zrghdbh", 6)};
    return members;
}

const QList<StockRule::UnionMember> &stockBills()
{
    static const QList<StockRule::UnionMember> members{
        member("_gm_", "gmrkd", "gmrkdmxz", "rkdbh", 7),
        member("_cs_", "csdzz", "csdmxz", "csdbh", 8),
        member("_db_", "dbdzz", "dbdmxz", "dbdbh", 9, Test::TransferOut)};
    return members;
}

// Each bill's weight (pieces × factor × kilograms per unit) is summed before its freight is
// weighed against the header's: the larger of the two counts, the header's on a tie, and a
// region without a rate gives 0. Vehicles whose plate is not in the fleet drop out.
BoundStatement vehicleSummary(const QDate &start, const QDate &end)
{
    const QString lines =
        QStringLiteral("select c.lx,c.dj_bh,c.cph,htkzb.dq_bh,c.djyf,c.clgg_bh,c.sl from (%1) c "
                       "join htkzb on htkzb.ht_bh=c.ht_bh "
                       "union all select s.lx,s.dj_bh,s.cph,s.dq_bh,0,s.clgg_bh,s.sl from (%2) s")
            .arg(StockRule::unionOf(customerBills(), customerLines),
                 StockRule::unionOf(stockBills(), stockLines));
    const QString bills =
        QStringLiteral("select l.lx,l.dj_bh,l.cph,l.dq_bh,l.djyf,"
                       "sum(coalesce(l.sl,0)*coalesce(clbz.cs,0)*coalesce(clbz.zl,0)) as zl "
                       "from (%1) l join clbz on clbz.clgg_bh=l.clgg_bh "
                       "group by l.lx,l.dj_bh,l.cph,l.dq_bh,l.djyf")
            .arg(lines);
    // A divisor with places keeps SQLite from dividing whole numbers as integers.
    const QString earned = QStringLiteral("coalesce(nbyfbz.yf,0)*b.zl/1000.0");
    const QString sql =
        QStringLiteral(
            "select yscl.cl_bh,yscl.cz,yscl.cph,f.yf,coalesce(yscl.ylf,0) as ylf,"
            "coalesce(yscl.tcf,0) as tcf,coalesce((select sum(fkd.fkje) from fkd where "
            "fkd.fklx=2 and fkd.fk_id=yscl.cl_bh and fkd.rq between :_kssj and :_jssj),0) as fk,"
            "coalesce(yscl.fwfxj,0) as fwfxl "
            "from (select b.cph,sum(case when b.djyf>=%1 then b.djyf else %1 end) as yf "
            "from (%2) b left join nbyfbz on nbyfbz.dq_bh=b.dq_bh group by b.cph) f "
            "join yscl on yscl.cph=f.cph order by yscl.cz,yscl.cph,yscl.cl_bh")
            .arg(earned, bills);
    SqlParams params = StockRule::unionPeriod(allBills(), start, end);
    params.insert(QStringLiteral("_kssj"), start);
    params.insert(QStringLiteral("_jssj"), end);
    return {sql, params};
}

namespace
{

Decimal decimalOf(const ResultSet &rows, int row, const char *column)
{
    return fieldvalue::toDecimal(rows.value(row, QLatin1String(column)));
}

ColumnInfo moneyColumn(const char *name)
{
    return {QString::fromLatin1(name), ColumnType::Decimal, 4};
}

} // namespace

void addBalances(ResultSet &rows)
{
    rows.columns << moneyColumn("fwfxj") << moneyColumn("hj");
    for (int i = 0; i < rows.rows.size(); ++i) {
        const Decimal earned = decimalOf(rows, i, "yf").rounded(4) + decimalOf(rows, i, "fk");
        const Decimal share = (earned * decimalOf(rows, i, "fwfxl")).rounded(4);
        const Decimal balance =
            earned - decimalOf(rows, i, "ylf") - decimalOf(rows, i, "tcf") - share;
        rows.rows[i] << QVariant::fromValue(share) << QVariant::fromValue(balance.rounded(4));
    }
}

} // namespace freightreports
