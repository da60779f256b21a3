#pragma once

#include "decimal.h"

#include <QDate>
#include <QList>
#include <optional>

// Cutting a stretch of days by a contract's dated price periods: days inside a period are
// charged at its daily price, every other day at the contract's own price. Shared by the
// monthly netting with date-tiered prices and the date-tiered statements by name.
namespace tiercut
{

// A priced stretch of whole days, both ends included.
struct PriceSegment {
    QDate first;
    QDate last;
    Decimal price;

    int days() const { return int(first.daysTo(last)) + 1; }
    bool operator==(const PriceSegment &) const = default;
};

// A price period of the contract (`fdzfbz`: `ksrq`, `jsrq`, `zjjg`); a period without a
// price keeps the contract's.
struct PricePeriod {
    QDate first;
    QDate last;
    std::optional<Decimal> price;
};

// How one period met the stretch being cut.
enum class Split {
    Impossible = 0, // a reversed period in the one case no rule covers: nothing added
    Before = 1,     // the stretch ends before the period
    EndsInside = 2, // starts before the period and ends inside it
    Inside = 3,
    StartsInside = 4, // starts inside and runs past its end
    After = 5,        // starts after the period
    Around = 6,       // the period lies inside the stretch
};

// Cuts `current` against one period, `price` being the contract's price; appends the pieces
// in date order. With Split 4, 5 and 6 the last piece appended is what lies after the period.
Split splitByTier(const PricePeriod &period, const PriceSegment &current, const Decimal &price,
                  QList<PriceSegment> &segments);

struct Cut {
    QList<PriceSegment> segments;
    int impossible = 0; // periods that met the stretch in the impossible case
};

// The stretch [first, last] cut by the periods in the order of their first days. Empty when
// there is no period, so the caller keeps its row whole.
Cut cutByPeriods(const QDate &first, const QDate &last, const Decimal &price,
                 const QList<PricePeriod> &periods);

} // namespace tiercut
