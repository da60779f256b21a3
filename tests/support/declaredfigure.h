#pragma once

#include "decimal.h"
#include "figure.h"

#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <optional>

// What a figure of a declared kind must read, worked out here from the stored value alone, so
// that a window, a printout and a spreadsheet are each held to the same text: money "#,##0.00";
// quantities, prices, weights, counts and days every place they hold up to their column's
// scale, the thousands grouped.
namespace declaredfigure
{

inline QString kindName(Figure kind)
{
    switch (kind) {
    case Figure::Money:
        return QStringLiteral("money");
    case Figure::Quantity:
        return QStringLiteral("quantity");
    case Figure::Weight:
        return QStringLiteral("weight");
    case Figure::Price:
        return QStringLiteral("price");
    case Figure::Count:
        return QStringLiteral("count");
    case Figure::Days:
        return QStringLiteral("days");
    case Figure::Date:
        return QStringLiteral("date");
    case Figure::None:
        break;
    }
    return QStringLiteral("no kind");
}

// A stored value as a decimal: the backends send numbers as Decimal, qint64 or double, and a
// window holds amounts as Money.
inline std::optional<Decimal> decimalOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.userType() == qMetaTypeId<Decimal>())
        return value.value<Decimal>();
    if (value.userType() == qMetaTypeId<Money>())
        return value.value<Money>().toDecimal();
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return Decimal(value.toLongLong());
    case QMetaType::Double:
        return Decimal::fromDouble(value.toDouble(), 9);
    default:
        return std::nullopt;
    }
}

// The places a figure shows: money two, every other kind those it holds up to `scale`.
inline int shownPlaces(Figure kind, const Decimal &stored, int scale)
{
    if (kind == Figure::Money)
        return 2;
    const Decimal held = stored.rounded(scale).normalized();
    return std::max(0, held.scale());
}

// The stored value as the figure shows it: rounded onto the places shown.
inline Decimal shownValue(Figure kind, const Decimal &stored, int scale)
{
    return stored.rounded(shownPlaces(kind, stored, scale));
}

// Digits with the thousands grouped: "-1234567.8" reads "-1,234,567.8".
inline QString grouped(const QString &plain)
{
    const bool negative = plain.startsWith(u'-');
    QString digits = negative ? plain.mid(1) : plain;
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point);
    for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, u',');
    return (negative ? QStringLiteral("-") : QString()) + whole + fraction;
}

// The text a figure of `kind` stored as `stored` reads, its column holding `scale` places.
inline QString text(Figure kind, const Decimal &stored, int scale)
{
    const Decimal shown = shownValue(kind, stored, scale);
    QString plain = shown.withScale(shownPlaces(kind, stored, scale)).toString();
    if (plain.startsWith(u'-') && shown.isZero())
        plain.remove(0, 1);
    return grouped(plain);
}

// Whether `shown` reads as `expected` (text()) for a figure of `kind`: counts and days, which
// no rule groups, may stand without their thousands separators.
inline bool reads(Figure kind, const QString &shown, const QString &expected)
{
    return shown == expected || ((kind == Figure::Count || kind == Figure::Days) &&
                                 shown == QString(expected).remove(u','));
}

// What a spreadsheet shows for `value` under the number format `code` (the sections, quoted
// literals and digit placeholders the export writes): "#,##0.00" shows 1234.5 as "1,234.50",
// "0.####" shows 1200 as "1200." as a spreadsheet does.
inline QString spreadsheetText(const QString &code, const Decimal &value)
{
    // The general format shows what a binary number holds to the places a cell has room for.
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return value.rounded(9).normalized().toString();
    const QStringList sections = code.split(u';');
    const bool negative = value.isNegative();
    const QString section = value.isZero() && sections.size() > 2 ? sections.at(2)
                            : negative && sections.size() > 1     ? sections.at(1)
                                                                  : sections.at(0);
    if (section.isEmpty()) // a section left empty shows nothing
        return {};
    QString prefix, suffix, pattern;
    bool quoting = false;
    for (const QChar c : std::as_const(section)) {
        if (c == u'"') {
            quoting = !quoting;
            continue;
        }
        const bool digitPart =
            !quoting && (c == u'0' || c == u'#' || c == u',' || c == u'.' || c == u'?');
        if (digitPart)
            pattern += c;
        else if (pattern.isEmpty())
            prefix += c;
        else
            suffix += c;
    }
    const qsizetype point = pattern.indexOf(u'.');
    const QString places = point < 0 ? QString() : pattern.mid(point + 1);
    const int least = int(places.count(u'0'));
    const int most = int(places.size());
    Decimal shown = (negative && sections.size() > 1 ? -value : value).roundedHalfUp(most);
    QString plain = shown.withScale(most).toString();
    QString fraction;
    if (const qsizetype p = plain.indexOf(u'.'); p >= 0) {
        fraction = plain.mid(p + 1);
        plain.truncate(p);
        while (fraction.size() > least && fraction.endsWith(u'0'))
            fraction.chop(1);
    }
    const bool minus = plain.startsWith(u'-');
    if (minus)
        plain.remove(0, 1);
    if (pattern.contains(u','))
        plain = grouped(plain);
    QString out = plain;
    if (point >= 0)
        out += u'.' + fraction;
    if (minus && !shown.isZero())
        out.prepend(u'-');
    return prefix + out + suffix;
}

} // namespace declaredfigure
