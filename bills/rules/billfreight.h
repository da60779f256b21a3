#pragma once

#include "decimal.h"

#include <QList>

// The price of a bill's trip, from its lines and its contract's rates, in exact decimals.
namespace billfreight
{

// One line as the freight sees it: pieces, the specification's factor and unit weight
// (kilograms per settlement unit), and the contract's settlement units per tonne of the
// material (0 or less: none, the weight is taken from the catalogue).
struct Line {
    Decimal sl, cs, zl, mdsl;
};

// The trip's weight in tonnes, unrounded.
Decimal weight(const QList<Line> &lines);
// What the "重量" edit shows: four decimals.
Decimal shownWeight(const Decimal &weight);
// The freight `yf`: the rate per tonne times the weight, never less than the minimum tonnage
// (compared on the unrounded weight), to the cent ties to even.
Money freight(const Decimal &weight, const Decimal &minimumTonnes, const Decimal &perTonne);
// A loading or unloading fee: the weight times its rate, to the cent.
Money fee(const Decimal &weight, const Decimal &perTonne);

} // namespace billfreight
