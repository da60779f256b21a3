/*
 * Builds the two current stock statements as SQL text plus bindings, both over StockRule's
 * per-specification stock as the derived table ckkc, joined through clbz to clmc.
 */
#include "currentstock.h"

#include "stockrule.h"

namespace currentstock
{

Statement summary(int warehouse)
{
    // Weight scales as zl*cs*sl/1000: zl 2.5, cs 4, sl 100 gives 1; the value treats a missing cs,
    // quantity or cljz as 0.
    const QString sql =
        QStringLiteral(
            "select clmc.clmc,sum(cs*ckkc.sl) as sl,sum((zl*cs*ckkc.sl)/1000) as zl,jsdw,"
            "coalesce(cljz,0) as cljz,"
            "sum(coalesce(cs,0)*coalesce(ckkc.sl,0)*coalesce(cljz,0)) as fy "
            "from clbz,(%1) ckkc,clmc "
            "where ckkc.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
            "group by clmc.clmc,jsdw,cljz order by clmc.clmc,jsdw")
            .arg(StockRule().perSpecification());
    return {sql, {{QStringLiteral("ck_bh"), warehouse}}};
}

Statement detail(const DetailFilter &filter)
{
    // The material condition and its :cl_bh binding are both added only for a nonzero material, so
    // the text and the parameters stay in step.
    const QString sql =
        QStringLiteral(
            "select clmc.clmc,clgg,ckkc.sl as js,(cs*ckkc.sl) as sl,(zl*cs*ckkc.sl)/1000 as zl,"
            "fldw,jsdw,coalesce(cljz,0) as cljz,(coalesce(cs,0)*ckkc.sl*coalesce(cljz,0)) as fy "
            "from clbz,(%1) ckkc,clmc "
            "where ckkc.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh%2 "
            "order by clmc.clmc,clgg")
            .arg(StockRule().perSpecification(filter.hideZero),
                 filter.material != 0 ? QStringLiteral(" and clmc.cl_bh=:cl_bh") : QString());
    SqlParams params{{QStringLiteral("ck_bh"), filter.warehouse}};
    if (filter.material != 0)
        params.insert(QStringLiteral("cl_bh"), filter.material);
    return {sql, params};
}

} // namespace currentstock
