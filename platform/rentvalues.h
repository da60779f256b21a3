#pragma once

#include "decimal.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

// Reading the cells of a result and writing the figures of a statement. Every amount stays
// an exact Decimal from the cell to the printed fen.
namespace rentvalues
{

// A numeric cell as an exact decimal; null reads as 0. PostgreSQL sends numeric columns as
// Decimal; SQLite sends sums as integers or doubles, which are read back at `scale` places
// (the scale of the summed column), so a binary fraction never survives into a figure.
Decimal decimalOf(const QVariant &cell, int scale);
int intOf(const QVariant &cell);
QString textOf(const QVariant &cell);
// A date column, or an ISO date text (SQLite hands computed dates over as text).
QDate dateOf(const QVariant &cell);

// A figure a row may lack: its cell stays empty rather than showing 0.
inline QVariant orNull(const std::optional<Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The rounding of the statements: x to 10^d by the money rule (Money::roundedToFen) (d = -2
// for money, -4 for quantities, -5 or -8 for prices).
inline Decimal RoundTo(const Decimal &x, int d)
{
    return x.rounded(-d);
}

// A statement's quantity as it is shown, to four places: so rounded, it is the figure of the
// window, the printout and the spreadsheet alike, wherever the running sum it comes from
// stands.
inline Decimal shownQuantity(const Decimal &q)
{
    return RoundTo(q, -4);
}
inline std::optional<Decimal> shownQuantity(const std::optional<Decimal> &q)
{
    return q ? std::optional(shownQuantity(*q)) : std::nullopt;
}

// "General format": up to 15 significant digits, no trailing zeros, no separators.
inline QString generalText(const Decimal &x)
{
    return x.toGeneralString();
}

// A text as the database compares it: trailing blanks ignored, letters without regard to
// case. Two texts the database holds equal give the same key.
QString collatedKey(QStringView text);

// A day as every text of the program writes it (2024-03-05); written by hand, a date format
// being slow for every row of a long contract.
inline QString dateText(const QDate &d)
{
    const QChar zero(u'0');
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, zero)
        .arg(d.month(), 2, 10, zero)
        .arg(d.day(), 2, 10, zero);
}

// A span of two days: "2024-03-01 - 2024-03-31".
inline QString spanText(const QDate &from, const QDate &to)
{
    return dateText(from) + QStringLiteral(" - ") + dateText(to);
}

} // namespace rentvalues
