/*
 * Builds the statements behind the contract watch lists, plus the arithmetic the lists apply to
 * their rows. Each statement is returned with its bound parameters for the caller to run.
 * `overdueDays` and `unpaidShare` work on values read back from `expiring` and `deposits`.
 * `threshold` reads the operator's filter text.
 */
#include "contractwatch.h"

#include <QStringList>

#include <span>

namespace contractwatch
{

BoundStatement expiring(QDate end, bool wholeYear)
{
    // The period starts on the 1st of `end`'s month, or on the 1st of January when `wholeYear` is
    // set. Both ends are inclusive.
    const QDate start = wholeYear ? QDate(end.year(), 1, 1) : QDate(end.year(), end.month(), 1);
    return {QStringLiteral("select htbh,czsj,jssj,gcmc,htkzb.lxr,htkzb.lxdh,khqc "
                           "from htzl,htkzb,khda "
                           "where htkzb.ht_bh=htzl.ht_bh and khda.kh_bh=khdabh "
                           "and jssj<=:rj and jssj>=:krj order by khqc"),
            {{QStringLiteral("rj"), end}, {QStringLiteral("krj"), start}}};
}

// Example: a lease ending at noon with `end` three and a half days later gives 302400 seconds, 3
// days. A lease end one and a half days after `end` gives -1, not -2, since integer division
// truncates toward zero.
qint64 overdueDays(const QDateTime &leaseEnd, QDate end)
{
    // Whole seconds first, so a lease end with a time of day is cut toward zero as a day
    // count with a fraction is.
    const qint64 seconds = leaseEnd.secsTo(end.startOfDay());
    return seconds / 86400;
}

BoundStatement deposits(int contractType)
{
    // Both figures are worked out by the server. `coalesce` makes a missing factor, price row or
    // receipt count as 0.
    return {QStringLiteral(
                "select htkzb.ht_bh,htbh,khqc,gcmc,htkzb.lxr,htkzb.lxdh,"
                "coalesce(yjbfb,0)*coalesce((select sum(jz*yzlsl) from zfbz "
                "where zfbz.ht_bh=htkzb.ht_bh),0) as jz,"
                "coalesce((select sum(fy) from jf where fy_lx=2 and jf.ht_bh=htkzb.ht_bh),0) as yj "
                "from htzl,htkzb,khda where htzl.ht_bh=htkzb.ht_bh "
                "and khda.kh_bh=htkzb.khdabh and htlx=:ht_lx"),
            {{QStringLiteral("ht_lx"), contractType}}};
}

// Both zero gives 0.
Decimal unpaidShare(const Decimal &due, const Decimal &paid)
{
    if (due.isZero() && paid.isZero())
        return Decimal();
    // Example: due 300.00 and paid 99.00 gives units 20100 × 100 / 30000 = 67, i.e. 0.67. Due 0
    // and paid 50 gives -50.00.
    const Decimal unpaid = due - paid;
    if (due.isZero())
        return Decimal::fromUnits((unpaid * 100).toInt64Truncated(), 2);
    // Integer division of the two at one scale cuts toward zero exactly, where a rounded
    // quotient could carry 0.669999… up to 0.67.
    const int scale = std::max(unpaid.scale(), due.scale());
    const Decimal::Units share =
        unpaid.withScale(scale).units() * 100 / due.withScale(scale).units();
    return Decimal::fromUnits(share, 2);
}

// Surrounding spaces are trimmed before parsing.
std::optional<Decimal> threshold(const QString &text)
{
    return Decimal::parse(QStringView(text).trimmed());
}

BoundStatement freight(qint64 contract, bool sublease, QDate start, QDate end)
{
    struct Kind {
        const char *header;
        const char *number;
        const char *type; // the number prefix its transport row carries
    };
    static const Kind leaseOut[] = {{"sldzz", "sldbh", "SL"},
                                    {"fldzz", "fldzbh", "FL"},
                                    {"zcdzz", "zcdbh", "ZC"},
                                    {"zcthdzz", "zcthdbh", "TH"}};
    static const Kind subleaseKinds[] = {{"zrghdzz", "zrghdbh", "GH"}, {"zrdzz", "zrdbh", "ZR"}};
    // Only the kinds of the chosen side are unioned.
    const auto kinds =
        sublease ? std::span<const Kind>(subleaseKinds) : std::span<const Kind>(leaseOut);
    QStringList parts;
    SqlParams params;
    // Each kind's subquery gets its own parameter names, `a`, `b`, …, prefixed to `ht_bh`, `kssj`
    // and `jssj`, all bound to the same contract and period.
    char prefix = 'a';
    for (const Kind &k : kinds) {
        const QString p = QChar::fromLatin1(prefix++);
        parts << QStringLiteral(
                     "select dj_bh,%1 as djbh,rq,kpr,yf,xcf,scf,cld,cph,'%2' as djlx from %3 "
                     "where ht_bh=:%4ht_bh and (rq between :%4kssj and :%4jssj)")
                     .arg(QLatin1String(k.number), QLatin1String(k.type), QLatin1String(k.header),
                          p);
        params.insert(p + QStringLiteral("ht_bh"), contract);
        params.insert(p + QStringLiteral("kssj"), start);
        params.insert(p + QStringLiteral("jssj"), end);
    }
    // The left join matches a bill's transport row by both `dj_bh` and its type. A bill without
    // one still appears, with `F_zl` null.
    return {QStringLiteral("select bd.rq,bd.djbh,bd.cph,bd.scf,bd.yf,bd.xcf,bd.cld,"
                           "nbys.zl as F_zl,bd.kpr from (%1) bd left join nbys "
                           "on nbys.dj_bh=bd.dj_bh and nbys.djlx=bd.djlx order by bd.rq,bd.djbh")
                .arg(parts.join(QStringLiteral(" union all "))),
            params};
}

} // namespace contractwatch
