#include "assetlistqueries.h"

#include "rentvalues.h"
#include "reportrows.h"

namespace
{

using reportrows::FactorScale;
using reportrows::PiecesScale;
using reportrows::tonnesOf;
using reportrows::WeightScale;

} // namespace

const QList<AssetList> &assetLists()
{
    static const QList<AssetList> lists = {
        {"TCKHzbCLCZ", "租出在外资产明细表", "fldmxz", "fldzz", "sldmxz", "sldzz", "clrq", false,
         1501, "租出业务发生汇总表", "对不起，你输入的合同编号在指定时间内，没有在租材料！",
         "注：如果要统计公司开业到目前为止，一共有多少在外材料，就选择一个很小的开始时间，"
         "一个很大的结止时间"},
        {"TCKHzbCLZR", "转租资产明细表", "zrghdmxz", "zrghdzz", "zrdmxz", "zrdzz", "rq", false,
         1503, "租入业务发生汇总表", "对不起，你输入的合同编号在指定时间内，没有租入材料！",
         "注：如果要统计公司开业到目前为止，一共有多少转租材料，就选择一个很小的开始时间，"
         "一个很大的结止时间"},
        {"TCKHzbCLZC", "暂存资产明细表", "zcdmxz", "zcdzz", "zcthdmxz", "zcthdzz", "rq", true, 1505,
         "暂存业务发生汇总表", "对不起，你输入的合同编号在指定时间内，没有暂存材料！",
         "注：如果要统计公司开业到目前为止，一共有多少暂存材料，就选择一个很小的开始时间，"
         "一个很大的结止时间"},
    };
    return lists;
}

namespace assetlists
{

BoundStatement statement(const AssetList &list, QDate start, QDate end)
{
    // Each contract's pieces out and in are summed first; only then are the contracts not
    // finally settled kept and their nets summed per specification, so a net return on one
    // contract offsets a net issue on another. Built from the list's fixed names only.
    const QString sql =
        QStringLiteral(
            "select clmc.clmc,clbz.clgg,dj.sl,clmc.fldw,clbz.cs,clmc.jsdw,clbz.zl "
            "from clmc,clbz,("
            "select m.clgg_bh,(sum(m.fl)-sum(m.sl)) as sl from ("
            "select z.ht_bh,d.clgg_bh,sum(d.sl) as fl,0 as sl from %1 d,%2 z "
            "where z.dj_bh=d.dj_bh and z.%5>=:k1ssj and z.%5<:js1sj group by z.ht_bh,d.clgg_bh "
            "union all "
            "select z.ht_bh,d.clgg_bh,0 as fl,sum(d.sl) as sl from %3 d,%4 z "
            "where z.dj_bh=d.dj_bh and z.rq>=:k2ssj and z.rq<:js2sj group by z.ht_bh,d.clgg_bh"
            ") m "
            "where m.ht_bh in (select ht_bh from htkzb where zjs<>1) "
            "group by m.clgg_bh having (sum(m.fl)-sum(m.sl))%6"
            ") dj "
            "where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
            "order by clmc.clmc,clbz.clgg")
            .arg(QLatin1String(list.outLines), QLatin1String(list.outHeader),
                 QLatin1String(list.inLines), QLatin1String(list.inHeader),
                 QLatin1String(list.outDate),
                 list.positiveOnly ? QStringLiteral(">0") : QStringLiteral("<>0"));
    const QDate after = end.addDays(1);
    return {sql,
            {{QStringLiteral("k1ssj"), start},
             {QStringLiteral("js1sj"), after},
             {QStringLiteral("k2ssj"), start},
             {QStringLiteral("js2sj"), after}}};
}

void shape(ResultSet &rows)
{
    const int sl = rows.columnIndex(QStringLiteral("sl"));
    const int cs = rows.columnIndex(QStringLiteral("cs"));
    const int zl = rows.columnIndex(QStringLiteral("zl"));
    // The quantity and the weight in tonnes are products of decimals, taken exactly here, the
    // weight then held to the places it shows; a specification without a weight has none.
    for (QVariantList &row : rows.rows) {
        const Decimal quantity = rentvalues::decimalOf(row[sl], PiecesScale) *
                                 rentvalues::decimalOf(row[cs], FactorScale);
        if (!row[zl].isNull())
            row[zl] = QVariant::fromValue(
                tonnesOf(quantity * rentvalues::decimalOf(row[zl], FactorScale)));
        row.append(QVariant::fromValue(quantity));
    }
    rows.columns[zl].type = ColumnType::Decimal;
    rows.columns[zl].scale = WeightScale;
    rows.columns.append({QStringLiteral("ssl"), ColumnType::Decimal, PiecesScale + FactorScale, 0});
    reportrows::cutTexts(rows, {{"clmc", 30}, {"clgg", 30}, {"fldw", 30}, {"jsdw", 30}});
}

} // namespace assetlists
