/*
 * Lists a contract's purchases, sales and loss compensations of a period as one grouped statement;
 * shape then folds the rows of each factor into settlement units and cuts the texts.
 */
#include "purchasesalelinequeries.h"

#include "reportrows.h"

namespace purchasesalelines
{

// Purchases are negated, and loss compensation bills give their js as the quantity and tpjg as the
// price. The statement text is built once and shared by every call.
BoundStatement statement(int htBh, QDate start, QDate end)
{
    // Pieces are summed per factor: the products are taken exactly when the rows are shaped.
    static const QString sql = QStringLiteral(
        "select gm.rq,gm.djbh,clmc.clmc,gm.lx,clmc.jsdw,sum(gm.sl) as sl,gm.dj,clbz.cs from ("
        "select m.clgg_bh,(0-m.sl) as sl,m.dj,z.rq,z.djbh,z.lx from gmrkdmxz m,"
        "(select dj_bh,rq,rkdbh as djbh,'买进' as lx from gmrkd where ht_bh=:aFhtbh and "
        "rq>=:akssj and rq<:ajssj) z "
        "where z.dj_bh=m.dj_bh "
        "union all "
        "select m.clgg_bh,m.sl,m.dj,z.rq,z.djbh,z.lx from csdmxz m,"
        "(select dj_bh,rq,csdbh as djbh,'卖出' as lx from csdzz where ht_bh=:bFhtbh and "
        "rq>=:bkssj and rq<:bjssj) z "
        "where z.dj_bh=m.dj_bh "
        "union all "
        "select m.clgg_bh,m.js as sl,m.tpjg as dj,z.rq,z.djbh,z.lx from tpdmxz m,"
        "(select dj_bh,rq,tpbh as djbh,'丢赔' as lx from tpdzz where ht_bh=:cFhtbh and "
        "rq>=:ckssj and rq<:cjssj) z where z.dj_bh=m.dj_bh"
        ") gm,clbz,clmc "
        "where clbz.clgg_bh=gm.clgg_bh and clbz.cl_bh=clmc.cl_bh "
        "group by gm.rq,gm.djbh,clmc.clmc,gm.lx,clmc.jsdw,gm.dj,clbz.cs "
        "order by gm.rq,gm.djbh,clmc.clmc,gm.lx,clmc.jsdw,gm.dj,clbz.cs");
    // contractPeriodParams must yield :aFhtbh, :akssj and :ajssj, together with their b and c
    // forms used in the three members.
    return {sql, reportrows::contractPeriodParams({"a", "b", "c"}, QStringLiteral("Fhtbh"), htBh,
                                                  start, end)};
}

void shape(ResultSet &rows)
{
    reportrows::sumByFactor(rows, QStringLiteral("sl"), QStringLiteral("cs"));
    reportrows::cutTexts(rows, {{"djbh", 20}, {"clmc", 30}, {"lx", 4}, {"jsdw", 30}});
}

} // namespace purchasesalelines
