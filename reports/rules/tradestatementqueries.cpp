/*
 * Describes the two trade statements and builds either one as a cross table of dates by material
 * name. Both queries share one bill subquery bound to contract, customer and period. The first
 * lists the period's names, which become the columns in order. The second sums pieces per date,
 * name and factor; build multiplies these by the factor before filing each sum under the column of
 * its name.
 */
#include "tradestatementqueries.h"

#include "billfigures.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "reportrows.h"

const QList<TradeStatement> &tradeStatements()
{
    // There is one row per window, and only the sale statement prints the project.
    static const QList<TradeStatement> statements = {
        {"TFormGmrkddzd", "材料购买对帐单", "gmrkd", "gmrkdmxz",
         "对不起，你输入的合同编号在指定时间内，没有发生过购买入库业务！", false},
        {"TFormCsddzd", "材料出售对帐单", "csdzz", "csdmxz",
         "对不起，你输入的合同编号在指定时间内，没有发生过出售业务！", true},
    };
    return statements;
}

namespace tradestatements
{

namespace
{

// The lines of the period's bills with their material names, after a select list; both keys
// are compared: a customer's bills outside any contract hold contract key 0.
QString linesOf(const TradeStatement &statement)
{
    // The period runs to the day after `end`, so `rq<:jssj` keeps the bills of the last day.
    const QString bills =
        QStringLiteral("(select rq,dj_bh from %1 where ht_bh=:ht_bh and kh_bh=:kh_bh and "
                       "rq>=:kss and rq<:jssj) z")
            .arg(QLatin1String(statement.headerTable));
    return QStringLiteral("from %1 m,%2,clbz,clmc where z.dj_bh=m.dj_bh and "
                          "m.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh ")
        .arg(QLatin1String(statement.lineTable), bills);
}

// The material names of the period, one column each.
QString materialsOf(const TradeStatement &statement)
{
    // Grouped by name and unit, so a name with two units gives two rows and therefore two columns.
    return QStringLiteral("select ltrim(rtrim(clmc.clmc)) as clmc ") + linesOf(statement) +
           QStringLiteral("group by clmc.clmc,clmc.jsdw order by clmc.clmc");
}

// Pieces summed per date, name and factor here, multiplied exactly afterwards.
QString valuesOf(const TradeStatement &statement)
{
    // Grouped without the unit, so both units of a name sum into one row, which build files under
    // the first column of that name.
    return QStringLiteral("select z.rq,ltrim(rtrim(clmc.clmc)) as clmc,clbz.cs,"
                          "sum(coalesce(m.sl,0)) as sl ") +
           linesOf(statement) +
           QStringLiteral("group by z.rq,clmc.clmc,clbz.cs order by z.rq,clmc.clmc,clbz.cs");
}

} // namespace

QStringList figuresRead(const TradeStatement &statement)
{
    // Both queries go to the check as one text, so it sees every table that either of them reads.
    return billfigures::tablesReadBy(materialsOf(statement) + u' ' + valuesOf(statement));
}

Customer customerOf(RemoteConnection &rado, int htBh)
{
    const ResultSet r = rado.query(QStringLiteral("select khda.kh_bh,khda.khdm,khda.khqc from "
                                                  "htkzb,khda where htkzb.khdabh=khda.kh_bh and "
                                                  "htkzb.ht_bh=:ht_bh"),
                                   {{QStringLiteral("ht_bh"), htBh}});
    // A contract without a customer row gives the default Customer, whose key is 0.
    if (r.rows.isEmpty())
        return {};
    return {rentvalues::intOf(r.value(0, QStringLiteral("kh_bh"))),
            rentvalues::textOf(r.value(0, QStringLiteral("khdm"))),
            rentvalues::textOf(r.value(0, QStringLiteral("khqc")))};
}

bool build(RemoteConnection &rado, const TradeStatement &statement, int htBh, int khBh, QDate start,
           QDate end, CrossTab &table, QStringList &materialNames)
{
    const SqlParams params{{QStringLiteral("ht_bh"), htBh},
                           {QStringLiteral("kh_bh"), khBh},
                           {QStringLiteral("kss"), start},
                           {QStringLiteral("jssj"), end.addDays(1)}};
    table.clear(false);
    materialNames.clear();
    const ResultSet materials = rado.query(materialsOf(statement), params);
    // No name means no bill line in the period; the table and the names are left cleared.
    if (materials.rows.isEmpty())
        return false;
    QList<CrossTab::Heading> headings;
    for (int r = 0; r < materials.rows.size(); ++r) {
        materialNames << rentvalues::textOf(materials.value(r, QStringLiteral("clmc")));
        // Column keys are positions, so the columns are `FFclmc_0`, `FFclmc_1`, … in name order.
        headings.append({QString::number(r), materialNames.last()});
    }
    table.addKeyColumns(QString());
    table.addFamily(QStringLiteral("FFclmc_"), headings, Figure::Quantity);

    ResultSet values = rado.query(valuesOf(statement), params);
    // Turns `sl` into pieces × factor before the values are filed.
    reportrows::sumByFactor(values, QStringLiteral("sl"), QStringLiteral("cs"));
    for (int r = 0; r < values.rows.size(); ++r) {
        // Two columns of one name (two units): the quantities go to the first.
        const int column =
            int(materialNames.indexOf(rentvalues::textOf(values.value(r, QStringLiteral("clmc")))));
        if (column >= 0)
            table.add(rentvalues::dateOf(values.value(r, QStringLiteral("rq"))), QString(),
                      QStringLiteral("FFclmc_") + QString::number(column),
                      rentvalues::decimalOf(values.value(r, QStringLiteral("sl")), 4));
    }
    return true;
}

} // namespace tradestatements
