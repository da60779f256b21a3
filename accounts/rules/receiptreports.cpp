/*
 * Builds the bound statements behind the receipt and payment reports. A fixed group table maps
 * each summary column to its fee-type condition and a letter. summary turns every group into a
 * correlated subquery with its own date parameters named by that letter, and addSummaryTotal reads
 * those columns back through summaryGroups. Both statements bind the day after the end date, so
 * the end day counts whole.
 */
#include "receiptreports.h"

#include "decimal.h"
#include "fieldvalue.h"
#include "receiptkinds.h"
#include "reportrows.h"

namespace receiptreports
{

namespace
{

// One summary column: its name, the condition on `jf.fy_lx` it sums, and the letter prefixing its
// date parameters so that each subquery binds distinct names.
struct Group {
    const char *column;
    const char *types;
    char letter;
};

// This order fixes the order of the summary's columns; `rl` gathers types 6 to 10.
const Group groups[] = {
    {"zf", "jf.fy_lx=1", 'a'},
    {"yj", "jf.fy_lx=2", 'b'},
    {"tyj", "jf.fy_lx=3", 'c'},
    {"zsk", "jf.fy_lx=4", 'd'},
    {"qt", "jf.fy_lx=5", 'e'},
    {"rl", "(jf.fy_lx=6 or jf.fy_lx=7 or jf.fy_lx=8 or jf.fy_lx=9 or jf.fy_lx=10)", 'f'},
};

} // namespace

// The fee types' texts come from the fixed list, never from input.
QString feeTypeCase()
{
    QString kinds;
    // Type i+1 gets the list's i-th name; a type without a branch leaves the case null.
    for (int i = 0; i < receiptkinds::names().size(); ++i)
        kinds += QStringLiteral(" when %1 then '%2'").arg(i + 1).arg(receiptkinds::names()[i]);
    return QStringLiteral("(case jf.fy_lx%1 end)").arg(kinds);
}

BoundStatement contractList(int contract, const QDate &start, const QDate &end)
{
    // A row without a payment method, or of a type outside the list, has no `lx`: text
    // joined to null is null on both backends. The period takes its end day whole.
    return {QStringLiteral("select jf.jf_bh,jf.jfrq,jf.kpr,jf.fy,jf.bzh,jf.bz,"
                           "(%1||'('||sffs.sffs_mc||')') as lx,"
                           "(case when jf.szfs=2 then 0-jf.fy else jf.fy end) as js_fy,"
                           "(case when jf.szfs=1 then '收入' else '支出' end) as szlx "
                           "from jf left join sffs on jf.sffs=sffs.bh "
                           "where jf.jfrq>=:kssj and jf.jfrq<:jssj_next and jf.ht_bh=:_ht_bh "
                           "order by jf.jfrq,jf.jf_bh")
                .arg(feeTypeCase()),
            {{QStringLiteral("kssj"), start},
             {QStringLiteral("jssj_next"), end.addDays(1)},
             {QStringLiteral("_ht_bh"), contract}}};
}

const QStringList &summaryGroups()
{
    // Built once, on the first call, from the group table.
    static const QStringList columns = [] {
        QStringList c;
        for (const Group &g : groups)
            c << QLatin1String(g.column);
        return c;
    }();
    return columns;
}

BoundStatement summary(const SummaryFilter &filter)
{
    SqlParams params;
    QString filters;
    // A filter of 0 adds neither a condition nor a parameter; a set one goes into each group's
    // subquery and into the outer exists alike.
    if (filter.method != 0) {
        filters += QStringLiteral(" and jf.sffs=:sffs");
        params.insert(QStringLiteral("sffs"), filter.method);
    }
    if (filter.direction != 0) {
        filters += QStringLiteral(" and jf.szfs=:szfs");
        params.insert(QStringLiteral("szfs"), filter.direction);
    }
    QStringList sums;
    for (const Group &g : groups) {
        const QString from = QLatin1Char(g.letter) + QStringLiteral("kssj");
        const QString to = QLatin1Char(g.letter) + QStringLiteral("jssj_next");
        // Money in counts positive and anything else negative: 100 in and 30 out of rent give zf
        // 70; a group without rows sums to null.
        sums << QStringLiteral("(select sum(case when jf.szfs=1 then jf.fy else 0-jf.fy end) "
                               "from jf where jf.ht_bh=htkzb.ht_bh and %1 and jf.jfrq>=:%2 "
                               "and jf.jfrq<:%3%4) as %5")
                    .arg(QLatin1String(g.types), from, to, filters, QLatin1String(g.column));
        params.insert(from, filter.start);
        params.insert(to, filter.end.addDays(1));
    }
    params.insert(QStringLiteral("kssj"), filter.start);
    params.insert(QStringLiteral("jssj_next"), filter.end.addDays(1));
    return {QStringLiteral("select htkzb.htbh,khda.khqc,%1 from khda,htkzb "
                           "where htkzb.khdabh=khda.kh_bh and exists (select 1 from jf,sffs "
                           "where jf.sffs=sffs.bh and htkzb.ht_bh=jf.ht_bh and jf.jfrq>=:kssj "
                           "and jf.jfrq<:jssj_next%2) order by htkzb.htbh,htkzb.ht_bh")
                .arg(sums.join(QLatin1Char(',')), filters),
            params};
}

void addSummaryTotal(ResultSet &rows)
{
    QList<int> indexes;
    for (const QString &c : summaryGroups())
        indexes << rows.columnIndex(c);
    // The sum of the figures as the row shows them, so that it adds up by hand.
    reportrows::addColumn(rows, QStringLiteral("hj"), 2, [&rows, &indexes](int row) {
        Money total;
        for (int i : indexes)
            total += Money::fromDecimal(fieldvalue::toDecimal(rows.rows.at(row).value(i)))
                         .roundedToFen();
        return total.toDecimal();
    });
}

} // namespace receiptreports
