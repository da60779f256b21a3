#pragma once

#include "operatorerror.h"
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>

#include <optional>

// A number too large for the exact decimal types. Nothing wraps or changes sign:
// every step that would leave the range throws this instead.
class DecimalOverflow : public OperatorError
{
public:
    DecimalOverflow();
};

// Exact decimal number: a 128-bit integer of units and the number of decimal
// places. Quantities, prices and money go through this type so that no binary
// floating-point step ever decides a fen.
class Decimal
{
public:
    using Units = __int128;

    Decimal() = default;
    Decimal(int value) : m_units(value) {}
    Decimal(qint64 value) : m_units(value) {}

    static Decimal fromUnits(Units units, int scale);
    // Plain decimal text: optional sign, digits, optional point and digits.
    // Also accepts an exponent ("1.5E-3") as databases sometimes print. Text that
    // is no number gives nullopt; a number out of range throws DecimalOverflow.
    static std::optional<Decimal> parse(QStringView text);
    // The text's number as exact as rounding it onto `scale` places needs, to be rounded
    // once: it keeps one place more, and the places beyond that only say whether that one
    // is above a tie (0.00004999…9 onto 4 places stays below 0.00005).
    static std::optional<Decimal> parse(QStringView text, int scale);
    // A double as its shortest round-trip text, then rounded to `scale` places.
    static Decimal fromDouble(double value, int scale = 7);

    Units units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Rounds half to even (banker's rounding) onto `scale` places.
    Decimal rounded(int scale) const;
    // Rounds half away from zero, as a database rounds a value onto a numeric column's
    // places; amounts follow the money rule instead (Money::roundedToFen).
    Decimal roundedHalfUp(int scale) const;
    Decimal withScale(int scale) const; // exact widening, or half-even narrowing
    Decimal normalized() const;         // trailing zeros dropped

    double toDouble() const;
    qint64 toInt64Truncated() const; // integer part, toward zero
    // The units, when they fit 64 bits; DecimalOverflow otherwise.
    qint64 units64() const;
    // Text with exactly scale() decimals ("12.50").
    QString toString() const;
    // "General format": up to 15 significant digits, no trailing zeros.
    QString toGeneralString() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const;
    Decimal operator*(const Decimal &o) const; // exact: scales add (capped by rounding at 18)
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }
    // Quotient rounded half to even onto `scale` places; a zero divisor gives zero.
    Decimal divided(const Decimal &divisor, int scale) const;

    std::strong_ordering operator<=>(const Decimal &o) const;
    bool operator==(const Decimal &o) const { return (*this <=> o) == 0; }

    static constexpr int MaxScale = 18;

private:
    Units m_units = 0;
    int m_scale = 0;
};

Q_DECLARE_METATYPE(Decimal)

// Money held as fixed point with four decimals in a 64-bit integer.
class Money
{
public:
    Money() = default;
    static Money fromUnits(qint64 tenThousandths)
    {
        Money m;
        m.m_units = tenThousandths;
        return m;
    }
    // Rounded half to even onto 4 places; DecimalOverflow beyond the 64-bit range.
    static Money fromDecimal(const Decimal &d);

    qint64 units() const { return m_units; }
    Decimal toDecimal() const { return Decimal::fromUnits(m_units, 4); }
    // The money rule, the one rounding of every amount shown or stored: once, on the
    // exact value, to two decimals, ties to even (0.075 to 0.08, 0.085 to 0.08).
    Money roundedToFen() const;
    QString toString(int decimals = 2) const;

    // DecimalOverflow when the result leaves the 64-bit range.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const { return Money() - *this; }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    auto operator<=>(const Money &) const = default;

private:
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)
