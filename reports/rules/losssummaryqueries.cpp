/*
 * Builds the loss summary statement as a union of the contract's two kinds of loss lines, chosen
 * by whether it is a sublease. The union is joined to the contract's price rows, names and charge
 * types and summed per group, and shape then cuts the texts.
 */
#include "losssummaryqueries.h"

#include "reportrows.h"

namespace losssummary
{

BoundStatement statement(int htBh, bool sublease, QDate start, QDate end)
{
    // The two kinds of loss lines of the contract, each by the header's date; a sublease gives
    // back what it took in, so its return lines count negative.
    const QString kind = QStringLiteral(
        "select clgg_bh,xlbz_bh,%1 as sl from %2 where exists (select 1 from %3 where "
        "%3.dj_bh=%2.dj_bh and ht_bh=:%4ht_bh and rq>=:%4kssj and rq<:%4jssj)");
    // Each member gets its own parameter prefix, a or b, so the first member's :aht_bh, :akssj and
    // :ajssj do not collide with the second's; the names contractPeriodParams builds must match
    // these.
    const QString lines =
        sublease ? kind.arg(QStringLiteral("sl"), QStringLiteral("zrdxlclmx"),
                            QStringLiteral("zrdzz"), QStringLiteral("a")) +
                       QStringLiteral(" union all ") +
                       kind.arg(QStringLiteral("(0-sl)"), QStringLiteral("zrghdxlclmx"),
                                QStringLiteral("zrghdzz"), QStringLiteral("b"))
                 : kind.arg(QStringLiteral("sl"), QStringLiteral("zcdxlclmx"),
                            QStringLiteral("zcdzz"), QStringLiteral("a")) +
                       QStringLiteral(" union all ") +
                       kind.arg(QStringLiteral("sl"), QStringLiteral("sldxlclmx"),
                                QStringLiteral("sldzz"), QStringLiteral("b"));
    // Each line is matched to a price row through xlbz by type and material, and the price xljg is
    // a grouping key, so two price rows for one type give two rows.
    const QString sql =
        QStringLiteral("select zflb.zflb,clmc.clmc,zflx.zflx,zxpcbz.xljg,sum(xlclmx.sl) as sl "
                       "from zxpcbz,xlbz,clbz,clmc,zflx,zflb,(%1) xlclmx "
                       "where zxpcbz.xl_bh=xlbz.bh and zxpcbz.ht_bh=:cht_bh "
                       "and xlclmx.xlbz_bh=xlbz.lx_bh and xlclmx.clgg_bh=clbz.clgg_bh "
                       "and clbz.cl_bh=clmc.cl_bh and clmc.cl_bh=xlbz.cl_bh "
                       "and xlbz.lx_bh=zflx.bh and zflx.zflb_bh=zflb.zflb_bh "
                       "group by zflb.zflb,clmc.clmc,zflx.zflx,zxpcbz.xljg "
                       "order by clmc.clmc,zflb.zflb,zflx.zflx")
            .arg(lines);
    SqlParams params =
        reportrows::contractPeriodParams({"a", "b"}, QStringLiteral("ht_bh"), htBh, start, end);
    params.insert(QStringLiteral("cht_bh"), htBh);
    return {sql, params};
}

void shape(ResultSet &rows)
{
    reportrows::cutTexts(rows, {{"zflb", 50}, {"clmc", 30}, {"zflx", 50}});
}

} // namespace losssummary
