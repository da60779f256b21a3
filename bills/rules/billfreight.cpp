/*
 * Works out a trip's weight in tonnes from its lines, keeping each division to Exact places.
 * Prices freight and fees from that unrounded weight and rounds only the money to the cent.
 * shownWeight rounds for display alone and does not feed the prices.
 */
#include "billfreight.h"

namespace billfreight
{

namespace
{
constexpr int Exact = 12; // decimals kept of a division before the cent is taken

Money toCent(const Decimal &exact)
{
    return Money::fromDecimal(exact.rounded(2));
}
} // namespace

Decimal weight(const QList<Line> &lines)
{
    const Decimal thousand(1000);
    Decimal t;
    for (const Line &l : lines) {
        const Decimal quantity = l.sl * l.cs;
        // A positive mdsl divides the quantity by it. Otherwise quantity times zl is divided by
        // 1000: e.g. sl 5, cs 2, zl 25 gives 10 × 25 / 1000 = 0.25.
        t += l.mdsl > Decimal() ? quantity.divided(l.mdsl, Exact)
                                : (quantity * l.zl).divided(thousand, Exact);
    }
    return t;
}

Decimal shownWeight(const Decimal &weight)
{
    return weight.rounded(4);
}

Money freight(const Decimal &weight, const Decimal &minimumTonnes, const Decimal &perTonne)
{
    return toCent((weight < minimumTonnes ? minimumTonnes : weight) * perTonne);
}

Money fee(const Decimal &weight, const Decimal &perTonne)
{
    return toCent(weight * perTonne);
}

} // namespace billfreight
