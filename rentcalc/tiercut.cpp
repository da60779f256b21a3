/*
 * Cuts a date stretch into priced segments. cutByPeriods hands the stretch to splitByTier once per
 * period, carrying the piece after each period forward as the stretch for the next one. It stops
 * at the first period the stretch ends before or inside. splitByTier chooses its case by comparing
 * the stretch ends with the period ends, then appends pieces to the shared segment list.
 */
#include "tiercut.h"

namespace tiercut
{

Split splitByTier(const PricePeriod &period, const PriceSegment &current, const Decimal &price,
                  QList<PriceSegment> &segments)
{
    const QDate s = current.first, e = current.last;
    const QDate ks = period.first, js = period.last;
    const Decimal tp = period.price.value_or(price);
    if (e < ks) {
        segments.append({s, e, price});
        return Split::Before;
    }
    // Cases are tested in order, so each test assumes the earlier ones failed. Example: stretch
    // 1–20 May against period 10–15 May reaches Around and gives 1–9 at price, 10–15 at tp and
    // 16–20 at price.
    if (s < ks && e <= js) {
        segments.append({s, ks.addDays(-1), price});
        segments.append({ks, e, tp});
        return Split::EndsInside;
    }
    if (ks <= s && e <= js) {
        segments.append({s, e, tp});
        return Split::Inside;
    }
    if (ks <= s && s <= js) {
        segments.append({s, js, tp});
        segments.append({js.addDays(1), e, price});
        return Split::StartsInside;
    }
    if (s > js) {
        segments.append({s, e, price});
        return Split::After;
    }
    if (s < ks && e > js && e > ks) {
        segments.append({s, ks.addDays(-1), price});
        segments.append({ks, js, tp});
        segments.append({js.addDays(1), e, price});
        return Split::Around;
    }
    return Split::Impossible;
}

Cut cutByPeriods(const QDate &first, const QDate &last, const Decimal &price,
                 const QList<PricePeriod> &periods)
{
    Cut cut;
    PriceSegment current{first, last, price};
    // What lies after the periods met so far waits outside the list for the next period.
    bool carried = false;
    for (const PricePeriod &period : periods) {
        switch (splitByTier(period, current, price, cut.segments)) {
        case Split::Before:
        case Split::EndsInside:
        case Split::Inside:
            return cut;
        case Split::StartsInside:
        case Split::After:
        case Split::Around:
            // The piece after the period is taken back off the list so the next period can cut it.
            current = cut.segments.takeLast();
            carried = true;
            break;
        case Split::Impossible:
            // An impossible period adds nothing, and current passes unchanged to the next period.
            ++cut.impossible;
            break;
        }
    }
    // Puts back the tail left after the last period.
    if (carried)
        cut.segments.append(current);
    return cut;
}

} // namespace tiercut
