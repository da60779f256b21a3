/*
 * Implements decimals as a 128-bit count of units with a scale of places, so the value is units /
 * 10^scale; Money holds four places in 64 bits. Every step goes through add, multiply or checked,
 * which throw DecimalOverflow instead of wrapping. The range of units is symmetric. Scales are
 * clamped to 0..MaxScale, and results finer than MaxScale are rounded half to even. Parsing,
 * doubles and text share the same digit routines.
 */
#include "decimal.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace
{

using Units = Decimal::Units;

// The range is kept symmetric so that negation never overflows.
constexpr Units MaxUnits = ~(Units(1) << 127);

// The high side is caught by the overflow flag; the low check rejects only -2^127, whose negation
// would not fit.
Units checked(bool overflowed, Units result)
{
    if (overflowed || result < -MaxUnits)
        throw DecimalOverflow();
    return result;
}

Units add(Units a, Units b)
{
    Units r;
    const bool overflowed = __builtin_add_overflow(a, b, &r);
    return checked(overflowed, r);
}

Units multiply(Units a, Units b)
{
    Units r;
    const bool overflowed = __builtin_mul_overflow(a, b, &r);
    return checked(overflowed, r);
}

// Looked up rather than multiplied out: every sum, rounding and comparison of two scales
// takes one, and the long statements take millions.
constexpr std::array<Units, 39> Powers10 = [] {
    std::array<Units, 39> powers{};
    powers[0] = 1;
    // 10^38 is the largest power below 2^127, hence 39 entries.
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

Units pow10(int n)
{
    if (n > 38)
        throw DecimalOverflow();
    // A negative exponent answers 1.
    return n < 0 ? 1 : Powers10[size_t(n)];
}

// Divides with rounding: half to even when `halfEven`, else half away from zero.
Units divideRounded(Units value, Units divisor, bool halfEven)
{
    // The divisor's sign moves onto the value, so only the value's sign decides the direction of
    // the quotient.
    if (divisor < 0) {
        value = -value;
        divisor = -divisor;
    }
    Units q = value / divisor;
    const Units r = value % divisor;
    if (r == 0)
        return q;
    // Twice the remainder against the divisor, without doubling what may not fit.
    const Units remainder = r < 0 ? -r : r;
    const Units rest = divisor - remainder;
    // Example: with 25 / 10, q is 2 and r is 5, a tie; half-even keeps 2 since q is even, while
    // half-away gives 3. With -25 the results are -2 and -3.
    const bool up = rest < remainder || (rest == remainder && (!halfEven || (q % 2 != 0)));
    if (up)
        q += value < 0 ? -1 : 1;
    return q;
}

QString unitsText(Units u)
{
    if (u == 0)
        return QStringLiteral("0");
    // Written from the last digit back: 39 digits and a sign at the most.
    char16_t text[40];
    qsizetype at = std::size(text);
    const bool neg = u < 0;
    while (u != 0) {
        // u % 10 keeps the sign of u, so the digit is made positive instead of negating u.
        const int d = int(u % 10);
        text[--at] = char16_t(u'0' + (d < 0 ? -d : d));
        u /= 10;
    }
    if (neg)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(text + at), qsizetype(std::size(text)) - at);
}

} // namespace

DecimalOverflow::DecimalOverflow() : OperatorError(QStringLiteral("数值超出了可以计算的范围")) {}

Decimal Decimal::fromUnits(Units units, int scale)
{
    Decimal d;
    // Only the one unsymmetric lowest value is rejected; the scale is stored as given.
    d.m_units = checked(false, units);
    d.m_scale = scale;
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text, int scale)
{
    // Reads a sign, digits with at most one point, and an optional exponent; anything else fails.
    // places counts the digits after the point and loses the exponent: '1.25e1' gives digits 125
    // and 2 - 1 = 1 place, so 12.5.
    text = text.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        neg = text[0] == u'-';
        ++i;
    }
    QVarLengthArray<char, 64> digits;
    qint64 places = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            // Zeros before the first non-zero digit are not kept but still count as places, so
            // '0.05' gives digit 5 and 2 places.
            if (!digits.isEmpty() || c != u'0')
                digits.append(char(c.unicode() - u'0'));
            places += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Looks for a digit in the consumed prefix, so '.' or '-' alone fails while '0' passes even
    // though it keeps no digits.
    const bool anyDigit =
        std::any_of(text.begin(), text.begin() + i, [](QChar c) { return c.isDigit(); });
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        bool ok = false;
        // The rest after 'e' must be a whole int, so '1e' fails.
        const qint64 exponent = text.mid(i + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        places -= exponent;
    }
    // Places beyond the one that decides the rounding only break a tie.
    scale = std::clamp(scale, 0, MaxScale);
    bool droppedNonZero = false;
    while (places > scale + 1 && !digits.isEmpty()) {
        droppedNonZero = droppedNonZero || digits.back() != 0;
        digits.removeLast();
        --places;
    }
    // When every digit has been dropped, the value is zero.
    if (digits.isEmpty())
        return fromUnits(0, 0);
    Units units = 0;
    for (char d : digits)
        units = add(multiply(units, 10), d);
    // Negative places, from an exponent larger than the fraction, become trailing zeros: '12e3'
    // gives 12 × 10^3 at scale 0. Exponents past 38 throw in pow10.
    if (places < 0) {
        units = multiply(units, pow10(int(std::min<qint64>(-places, 39))));
        places = 0;
    }
    // A dropped non-zero digit turns a final 5 into 6, so a later rounding does not see a false
    // tie. For '0.12500001' at scale 2, 0.125 becomes 0.126 and rounds to 0.13, not 0.12.
    if (droppedNonZero && units % 10 == 5)
        ++units;
    return fromUnits(neg ? -units : units, int(places));
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    const std::optional<Decimal> d = parse(text, MaxScale);
    // The one extra place that parse may keep is rounded half to even here.
    return d && d->scale() > MaxScale ? d->rounded(MaxScale) : d;
}

Decimal Decimal::fromDouble(double value, int scale)
{
    // NaN and infinities answer a default-constructed Decimal.
    if (!std::isfinite(value))
        return Decimal();
    scale = std::clamp(scale, 0, MaxScale);
    // Fast path: a stored decimal read back as a double lies within a hair of
    // a whole number of units, so rounding the product finds it exactly.
    const double scaled = value * double(pow10(scale));
    // Below 1e14 the product is a whole number a double can hold exactly, and a gap under 1e-6 is
    // treated as representation error. For example, 12.34 at scale 2 lands within a hair of 1234
    // and becomes 1234 units, normalized to 12.34.
    if (std::fabs(scaled) < 1e14) {
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-6)
            return fromUnits(Units(qint64(nearest)), scale).normalized();
    }
    // Otherwise the double's 15 significant digits are parsed and then rounded half to even to the
    // scale.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    auto d = parse(QString::fromLatin1(buf));
    return d ? d->rounded(scale).normalized() : Decimal();
}

Decimal Decimal::rounded(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    // Widening only adds zeros. Narrowing divides with half-even rounding: 2.345 to two places
    // divides 2345 by 10, giving 234, so 2.34.
    if (scale >= m_scale)
        return withScale(scale);
    return fromUnits(divideRounded(m_units, pow10(m_scale - scale), true), scale);
}

Decimal Decimal::roundedHalfUp(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (scale >= m_scale)
        return withScale(scale);
    // Ties go away from zero instead: 2.345 gives 2.35 and -2.345 gives -2.35.
    return fromUnits(divideRounded(m_units, pow10(m_scale - scale), false), scale);
}

Decimal Decimal::withScale(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (scale < m_scale)
        return rounded(scale);
    // Widening multiplies the units, and throws when they no longer fit.
    return fromUnits(multiply(m_units, pow10(scale - m_scale)), scale);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    // Strips trailing zero places: 1.2300 at scale 4 becomes 123 at scale 2, and zero ends at
    // scale 0.
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

double Decimal::toDouble() const
{
    // Converts through the decimal text rather than dividing the units by a power of ten.
    return toString().toDouble();
}

qint64 Decimal::toInt64Truncated() const
{
    // Integer division truncates toward zero, so -2.7 gives -2; a whole part beyond 64 bits throws
    // in units64.
    return fromUnits(m_units / pow10(m_scale), 0).units64();
}

qint64 Decimal::units64() const
{
    if (m_units < std::numeric_limits<qint64>::min() ||
        m_units > std::numeric_limits<qint64>::max())
        throw DecimalOverflow();
    return qint64(m_units);
}

Decimal Decimal::operator-() const
{
    return fromUnits(-m_units, m_scale);
}

QString Decimal::toString() const
{
    QString digits = unitsText(m_units < 0 ? -m_units : m_units);
    if (m_scale > 0) {
        // Pads the digits to at least scale + 1 so a digit always precedes the point: 5 units at
        // scale 3 become '0005', then '0.005'.
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - m_scale, u'.');
    }
    return m_units < 0 ? u'-' + digits : digits;
}

QString Decimal::toGeneralString() const
{
    // Fifteen significant digits at most: more would show a double's noise in stored texts.
    Decimal d = normalized();
    QString plain = unitsText(d.m_units < 0 ? -d.m_units : d.m_units);
    int excess = int(plain.size()) - 15;
    // Past 15 digits, places are cut by half-even rounding but never below zero places, so large
    // whole numbers keep all their digits. For example, 16 digits with 3 places round to 2 places.
    if (excess > 0 && d.m_scale > 0)
        d = d.rounded(std::max(0, d.m_scale - excess)).normalized();
    return d.toString();
}

Decimal Decimal::operator+(const Decimal &o) const
{
    int s = std::max(m_scale, o.m_scale);
    // Both sides are widened to the larger scale first, which throws if the wider units do not
    // fit.
    return fromUnits(add(withScale(s).m_units, o.withScale(s).m_units), s);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    // Negation is exact because the range is symmetric.
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal &o) const
{
    // Scales add: 1.5 × 0.25 is 15 × 25 = 375 at scale 3, which is 0.375.
    const int scale = m_scale + o.m_scale;
    Units product;
    const bool overflowed = __builtin_mul_overflow(m_units, o.m_units, &product);
    // The product is retried with trailing zeros stripped, and only when that lowers the scale;
    // otherwise the overflow stands and checked throws.
    if (overflowed && scale > MaxScale) {
        // Places that the rounding below would drop anyway may be trailing zeros.
        const Decimal a = normalized(), b = o.normalized();
        if (a.m_scale + b.m_scale < scale)
            return a * b;
    }
    const Decimal r = fromUnits(checked(overflowed, product), scale);
    // A product finer than MaxScale is rounded half to even to MaxScale.
    return r.m_scale > MaxScale ? r.rounded(MaxScale) : r;
}

Decimal Decimal::divided(const Decimal &divisor, int scale) const
{
    // A zero divisor answers zero at the requested scale instead of failing.
    if (divisor.m_units == 0)
        return fromUnits(0, scale);
    // value / divisor = (u1 / 10^s1) / (u2 / 10^s2); scale the numerator so the
    // integer quotient carries `scale` places.
    const int shift = scale + divisor.m_scale - m_scale;
    Units num = m_units, den = divisor.m_units;
    // Example: 1.00 / 4 at scale 1 gives a shift of 1 + 0 - 2 = -1. The divisor becomes 40, and
    // 100 / 40 rounds the tie 2.5 to even, giving 0.2.
    if (shift >= 0)
        num = multiply(num, pow10(shift));
    else
        den = multiply(den, pow10(-shift));
    return fromUnits(divideRounded(num, den, true), scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal &o) const
{
    if (m_scale == o.m_scale)
        return m_units <=> o.m_units;
    // Whole parts first, then the places: no widening that could overflow. Both
    // parts truncate toward zero, which keeps the order of the whole parts.
    const Units wholeA = m_units / pow10(m_scale), wholeB = o.m_units / pow10(o.m_scale);
    if (wholeA != wholeB)
        return wholeA <=> wholeB;
    const int s = std::max(m_scale, o.m_scale);
    const Units placesA = (m_units % pow10(m_scale)) * pow10(s - m_scale);
    const Units placesB = (o.m_units % pow10(o.m_scale)) * pow10(s - o.m_scale);
    return placesA <=> placesB;
}

Money Money::fromDecimal(const Decimal &d)
{
    // Rounds half to even to four places and throws when the units need more than 64 bits.
    return fromUnits(d.rounded(4).units64());
}

Money Money::operator+(Money o) const
{
    qint64 sum;
    // Sums stay 64-bit and throw instead of wrapping.
    if (__builtin_add_overflow(m_units, o.m_units, &sum))
        throw DecimalOverflow();
    return fromUnits(sum);
}

Money Money::operator-(Money o) const
{
    qint64 difference;
    if (__builtin_sub_overflow(m_units, o.m_units, &difference))
        throw DecimalOverflow();
    return fromUnits(difference);
}

Money Money::roundedToFen() const
{
    // Half to even through Decimal: 1.2350 gives 1.24 and 1.2250 gives 1.22, still held with four
    // places.
    return fromDecimal(toDecimal().rounded(2));
}

QString Money::toString(int decimals) const
{
    // A negative count of decimals is clamped to zero by rounded.
    return toDecimal().rounded(decimals).toString();
}
