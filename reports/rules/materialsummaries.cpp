/*
 * Builds a contract's material summary from a Sums description. statement unions one select per
 * member, sums the members per specification and adds the nets, and shape later adds the
 * settlement-unit columns with exact decimals. The same Sums must be passed to both, since shape
 * looks up the product columns by the names it lists.
 */
#include "materialsummaries.h"

#include "rentvalues.h"
#include "reportrows.h"

#include <QStringList>

namespace materialsummaries
{

namespace
{

using reportrows::FactorScale;
using reportrows::PiecesScale;

} // namespace

BoundStatement statement(const Sums &summary, int htBh, QDate start, QDate end, bool settledHidden)
{
    // One member per kind of bill, each summing its lines into its own column; built from
    // the table's fixed names only. The contract is tested before the dates.
    const bool period = start.isValid();
    SqlParams params;
    QStringList members;
    QStringList sums;
    for (int m = 0; m < summary.members.size(); ++m) {
        const Member &member = summary.members.at(m);
        // Parameters are numbered from 1 by member, as ht1_bh, k1ssj and j1ssj, so each member
        // binds its own copy; the end moves one day on so that its whole day counts.
        const QString n = QString::number(m + 1);
        QStringList values;
        // Every member lists every column, its own as d.sl and the rest as 0, so the union's
        // columns line up: with columns fl and sl, the first member gives d.sl as fl,0 as sl and
        // the second gives 0 as fl,d.sl as sl.
        for (const Member &other : summary.members)
            values << (&other == &member ? QStringLiteral("d.sl") : QStringLiteral("0")) +
                          QStringLiteral(" as ") + QLatin1String(other.column);
        QString dates;
        if (period) {
            dates = QStringLiteral(" and z.%1>=:k%2ssj and z.%1<:j%2ssj")
                        .arg(QLatin1String(member.date), n);
            params.insert(QStringLiteral("k") + n + QStringLiteral("ssj"), start);
            params.insert(QStringLiteral("j") + n + QStringLiteral("ssj"), end.addDays(1));
        }
        members << QStringLiteral("select d.clgg_bh,%1 from %2 d where exists "
                                  "(select 1 from %3 z where z.dj_bh=d.dj_bh and "
                                  "z.ht_bh=:ht%4_bh%5)")
                       .arg(values.join(u','), QLatin1String(member.lines),
                            QLatin1String(member.header), n, dates);
        params.insert(QStringLiteral("ht") + n + QStringLiteral("_bh"), htBh);
        sums << QStringLiteral("sum(u.%1) as %1").arg(QLatin1String(member.column));
    }
    // The outer select always reads dj.fl and dj.sl, so the members' columns must include fl and
    // sl.
    QStringList shown{QStringLiteral("dj.fl"), QStringLiteral("dj.sl")};
    QStringList having;
    for (const Net &net : summary.nets) {
        shown << QStringLiteral("coalesce(dj.%1,0)-coalesce(dj.%2,0) as %3")
                     .arg(QLatin1String(net.plus), QLatin1String(net.minus),
                          QLatin1String(net.column));
        having << QStringLiteral("(sum(u.%1)-sum(u.%2)<>0)")
                      .arg(QLatin1String(net.plus), QLatin1String(net.minus));
    }
    const QString sql =
        QStringLiteral("select clmc.clmc,clbz.clgg,%1,clmc.fldw,clmc.jsdw,clbz.cs "
                       "from clmc,clbz,(select u.clgg_bh,%2 from (%3) u group by u.clgg_bh%4) dj "
                       "where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                       "order by clmc.clmc,clbz.clgg,dj.clgg_bh")
            .arg(shown.join(u','), sums.join(u','), members.join(QStringLiteral(" union all ")),
                 settledHidden ? QStringLiteral(" having ") + having.join(QStringLiteral(" or "))
                               : QString());
    return {sql, params};
}

void shape(const Sums &summary, ResultSet &rows)
{
    const int cs = rows.columnIndex(QStringLiteral("cs"));
    for (const Product &p : summary.products) {
        const int of = rows.columnIndex(QLatin1String(p.of));
        // The product is taken per row from the exact pieces and factor, with a scale that is the
        // sum of both so no digit is lost: 3 pieces at factor 1.5 give 4.5.
        reportrows::addColumn(rows, QLatin1String(p.column), PiecesScale + FactorScale, [&](int r) {
            return rentvalues::decimalOf(rows.rows[r][of], PiecesScale) *
                   rentvalues::decimalOf(rows.rows[r][cs], FactorScale);
        });
    }
    reportrows::cutTexts(rows, {{"clmc", 30}, {"clgg", 30}, {"fldw", 30}, {"jsdw", 20}});
}

} // namespace materialsummaries
