#pragma once

#include "decimal.h"
#include "fieldtypes.h"
#include "figure.h"

#include <QString>

// The one format of each kind of figure, in the window, the printout and the spreadsheet
// alike: no column gives a figure a format of its own.
namespace figureformat
{

// The most places a figure shows: more than any stored column keeps (a price's 7), and the
// places the grids' footers sum, so that a footer is the sum of the figures as shown.
inline constexpr int MostPlaces = 8;

// Money "#,##0.00"; a quantity, price, weight, count or number of days every place it holds
// up to MostPlaces, the thousands grouped ("#,##0.########"); a day "yyyy-MM-dd". Empty for
// what is no figure.
QString patternOf(Figure kind);

// The pattern a field of `type` holding `kind` shows in: the kind's, except that a moment
// (a date-time) shows its own text, its time kept where it has one.
QString patternOf(Figure kind, FieldType type);

// A figure of `kind` inside a text the program writes for the operator or the customer (a
// summary line, a printed head), in the kind's own pattern: money "1,234.50".
QString textOf(Figure kind, const Decimal &value);
// What the operator calls a figure of `kind` ("金额", "数量"...); empty for a day or none.
QString captionOf(Figure kind);

} // namespace figureformat
