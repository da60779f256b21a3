#include "decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Units = Decimal::Units;

Units pow10(int n)
{
    Units r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Divides with rounding: half to even when `halfEven`, else half away from zero.
Units divideRounded(Units value, Units divisor, bool halfEven)
{
    if (divisor < 0) {
        value = -value;
        divisor = -divisor;
    }
    Units q = value / divisor;
    Units r = value % divisor;
    if (r == 0)
        return q;
    Units twice = (r < 0 ? -r : r) * 2;
    bool up = twice > divisor || (twice == divisor && (!halfEven || (q % 2 != 0)));
    if (up)
        q += value < 0 ? -1 : 1;
    return q;
}

QString unitsText(Units u)
{
    if (u == 0)
        return QStringLiteral("0");
    bool neg = u < 0;
    QString digits;
    while (u != 0) {
        int d = int(u % 10);
        digits.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        u /= 10;
    }
    if (neg)
        digits.prepend(u'-');
    return digits;
}

} // namespace

Decimal Decimal::fromUnits(Units units, int scale)
{
    Decimal d;
    d.m_units = units;
    d.m_scale = scale;
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool neg = false;
    if (text[0] == u'-' || text[0] == u'+') {
        neg = text[0] == u'-';
        ++i;
    }
    Units units = 0;
    int scale = 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
            if (units > pow10(36))
                return std::nullopt;
            units = units * 10 + (c.unicode() - u'0');
            if (point)
                ++scale;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return std::nullopt;
    int exponent = 0;
    if (i < text.size()) {
        if (text[i] != u'e' && text[i] != u'E')
            return std::nullopt;
        bool ok = false;
        exponent = text.mid(i + 1).toInt(&ok);
        if (!ok || exponent > 30 || exponent < -30)
            return std::nullopt;
    }
    scale -= exponent;
    if (scale < 0) {
        units *= pow10(-scale);
        scale = 0;
    }
    Decimal d = fromUnits(neg ? -units : units, scale);
    if (scale > MaxScale)
        d = d.rounded(MaxScale);
    return d;
}

Decimal Decimal::fromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        return Decimal();
    scale = std::clamp(scale, 0, MaxScale);
    // Fast path: a stored decimal read back as a double lies within a hair of
    // a whole number of units, so rounding the product finds it exactly.
    const double scaled = value * double(pow10(scale));
    if (std::fabs(scaled) < 1e14) {
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-6)
            return fromUnits(Units(qint64(nearest)), scale).normalized();
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    auto d = parse(QString::fromLatin1(buf));
    return d ? d->rounded(scale).normalized() : Decimal();
}

Decimal Decimal::rounded(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (scale >= m_scale)
        return withScale(scale);
    return fromUnits(divideRounded(m_units, pow10(m_scale - scale), true), scale);
}

Decimal Decimal::roundedHalfUp(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (scale >= m_scale)
        return withScale(scale);
    return fromUnits(divideRounded(m_units, pow10(m_scale - scale), false), scale);
}

Decimal Decimal::withScale(int scale) const
{
    scale = std::clamp(scale, 0, MaxScale);
    if (scale < m_scale)
        return rounded(scale);
    return fromUnits(m_units * pow10(scale - m_scale), scale);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

qint64 Decimal::toInt64Truncated() const
{
    return qint64(m_units / pow10(m_scale));
}

QString Decimal::toString() const
{
    QString digits = unitsText(m_units < 0 ? -m_units : m_units);
    if (m_scale > 0) {
        if (digits.size() <= m_scale)
            digits = QString(m_scale - digits.size() + 1, u'0') + digits;
        digits.insert(digits.size() - m_scale, u'.');
    }
    return m_units < 0 ? u'-' + digits : digits;
}

QString Decimal::toGeneralString() const
{
    // Fifteen significant digits at most, like the original's number-to-text.
    Decimal d = normalized();
    QString plain = unitsText(d.m_units < 0 ? -d.m_units : d.m_units);
    int excess = int(plain.size()) - 15;
    if (excess > 0 && d.m_scale > 0)
        d = d.rounded(std::max(0, d.m_scale - excess)).normalized();
    return d.toString();
}

Decimal Decimal::operator+(const Decimal &o) const
{
    int s = std::max(m_scale, o.m_scale);
    return fromUnits(withScale(s).m_units + o.withScale(s).m_units, s);
}

Decimal Decimal::operator-(const Decimal &o) const
{
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal &o) const
{
    Decimal r = fromUnits(m_units * o.m_units, m_scale + o.m_scale);
    return r.m_scale > MaxScale ? r.rounded(MaxScale) : r;
}

Decimal Decimal::divided(const Decimal &divisor, int scale) const
{
    if (divisor.m_units == 0)
        return fromUnits(0, scale);
    // value / divisor = (u1 / 10^s1) / (u2 / 10^s2); scale the numerator so the
    // integer quotient carries `scale` places.
    int shift = scale + divisor.m_scale - m_scale;
    Units num = m_units, den = divisor.m_units;
    if (shift >= 0)
        num *= pow10(shift);
    else
        den *= pow10(-shift);
    return fromUnits(divideRounded(num, den, true), scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal &o) const
{
    int s = std::max(m_scale, o.m_scale);
    Units a = withScale(s).m_units, b = o.withScale(s).m_units;
    return a < b ? std::strong_ordering::less
                 : (a > b ? std::strong_ordering::greater : std::strong_ordering::equal);
}

Money Money::fromDecimal(const Decimal &d)
{
    return fromUnits(qint64(d.rounded(4).units()));
}

Money Money::roundedToFen() const
{
    return fromDecimal(toDecimal().rounded(2));
}

QString Money::toString(int decimals) const
{
    return toDecimal().rounded(decimals).toString();
}
