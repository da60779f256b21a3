/*
 * A monthly netting statement with date-tiered prices. rentRows builds a reader that loads each
 * material name's fdzfbz periods once, then passes it to rentRowsWithTiers. That function cuts
 * each rent line by tiercut between the line's first day and the period end, appending one priced
 * row per segment after the parent. Impossible cuts are counted across all lines and reported in
 * one message.
 */
#include "htzfjs_zfqdjj.h"

#include "remoteconnection.h"
#include "rentvalues.h"

#include <QHash>
#include <memory>

using nettingrows::RentLine;
using namespace rentvalues;

THtzfjs_zfqdJJ::THtzfjs_zfqdJJ(RemoteConnection &connection, ArrearsLedgerFactory ledger)
    : NettingStatement(connection, HeaderVariant::WithRaise, std::move(ledger), false, true)
{
}

QString THtzfjs_zfqdJJ::anomalyMessage()
{
    return QStringLiteral("异常情况，请通知管理员。");
}

QList<NettingRow> THtzfjs_zfqdJJ::rentRowsWithTiers(const QList<MovementRow> &movements,
                                                    const nettingrows::Period &period,
                                                    bool sublease, const PricePeriods &periods,
                                                    int &anomalies)
{
    const nettingrows::RentStyle style{true, true};
    QList<NettingRow> rows;
    for (const MovementRow &m : movements) {
        const auto line = nettingrows::rentLine(m, period, sublease, style);
        if (!line)
            continue;
        const tiercut::Cut cut =
            tiercut::cutByPeriods(line->from, period.end, m.zjjg, periods(m.clmc));
        // Each line's impossible cases add to the caller's counter, which is not reset here.
        anomalies += cut.impossible;
        NettingRow parent = line->row;
        // The parent's amount is cleared only when segments exist, so the amount is not counted
        // twice; a line without periods keeps its own amount.
        if (!cut.segments.isEmpty()) {
            parent.fy = Decimal();
            parent.ljfy = Decimal();
        }
        rows.append(parent);
        const QString label = line->kind == RentLine::Return ? QStringLiteral("2.收料-分段")
                                                             : QStringLiteral("1.发料-分段");
        for (const tiercut::PriceSegment &s : cut.segments) {
            // Each segment starts as a copy of the already cleared parent, is priced again from
            // its own price and days, and has its running total cleared.
            NettingRow row = parent;
            // The segment's last day whole: with a four-digit year the label passes the
            // column's 20 bytes, and a cut would leave a day that reads as another.
            row.XM = nettingrows::text40(label + rentvalues::dateText(s.last));
            row.Frq = rentvalues::spanText(s.first, s.last);
            row.zjjg = s.price;
            row.ts = s.days();
            nettingrows::price(row);
            row.ljfy = Decimal();
            rows.append(row);
        }
    }
    return rows;
}

QList<tiercut::PricePeriod> THtzfjs_zfqdJJ::loadPricePeriods(RemoteConnection &connection,
                                                             int ht_bh, const QString &clmc)
{
    const ResultSet r = connection.query(
        QStringLiteral("select fz.ksrq,fz.jsrq,fz.zjjg from fdzfbz fz left join clmc cm on "
                       "fz.cl_bh=cm.cl_bh where ht_bh=:ht_bh and cm.clmc =:clmc order by ksrq"),
        {{QStringLiteral("ht_bh"), ht_bh}, {QStringLiteral("clmc"), clmc}});
    QList<tiercut::PricePeriod> periods;
    periods.reserve(r.rows.size());
    for (int i = 0; i < r.rows.size(); ++i) {
        const QVariant price = r.value(i, QStringLiteral("zjjg"));
        // A null zjjg gives a period with no price instead of a zero price.
        periods.append({dateOf(r.value(i, QStringLiteral("ksrq"))),
                        dateOf(r.value(i, QStringLiteral("jsrq"))),
                        price.isNull() ? std::nullopt : std::optional(decimalOf(price, 7))});
    }
    return periods;
}

THtzfjs_zfqdJJ::PricePeriods THtzfjs_zfqdJJ::pricePeriodsReader(RemoteConnection &connection,
                                                                int ht_bh)
{
    // The cache is shared, so every copy of the returned function reads and fills one map. The
    // reader holds the connection by reference and must not outlive it.
    auto cache = std::make_shared<QHash<QString, QList<tiercut::PricePeriod>>>();
    return [&connection, ht_bh, cache](const QString &clmc) {
        auto it = cache->find(clmc);
        if (it == cache->end())
            it = cache->insert(clmc, loadPricePeriods(connection, ht_bh, clmc));
        return *it;
    };
}

QList<NettingRow> THtzfjs_zfqdJJ::rentRows(const QList<MovementRow> &movements,
                                           const nettingrows::Period &period, bool sublease)
{
    int anomalies = 0;
    QList<NettingRow> rows = rentRowsWithTiers(
        movements, period, sublease, pricePeriodsReader(connection(), contract()), anomalies);
    // However many anomalies were counted, the user is told once per calculation.
    if (anomalies > 0)
        tell(anomalyMessage());
    return rows;
}
