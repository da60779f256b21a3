/*
 * Implements ValueFormat. parse sorts a pattern into plain, capital, date or a number pattern of
 * up to three sections, and parseSection splits each section into literal prefix and suffix around
 * a core of 0, #, comma and point. apply dispatches on the kind and falls back to the value's
 * plain text when it cannot be read as that kind needs. For numbers, sectionFor picks the
 * positive, negative or zero section by how the value rounds, formatSection renders it, and
 * roundedAsShown repeats the same rounding; window formats go to displayformat.
 */
#include "valueformat.h"

#include "capitalamount.h"
#include "displayformat.h"
#include "reportvalue.h"

#include <QDateTime>

namespace
{

const QString numberChars = QStringLiteral("0#,.");

bool isDigitPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// Takes digits with no sign and puts a comma before each digit that starts a run of a multiple of
// three to the end: "1234567" gives "1,234,567".
QString groupThousands(const QString &digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}

} // namespace

std::optional<ValueFormat> ValueFormat::parse(const QString &pattern, QString *error)
{
    ValueFormat format;
    format.m_pattern = pattern;
    if (pattern.isEmpty())
        return format;
    if (pattern == QLatin1String("capital")) {
        format.m_kind = Kind::Capital;
        return format;
    }
    // Any pattern without a 0 or # is taken as a date pattern, whatever else it holds.
    if (!pattern.contains(u'0') && !pattern.contains(u'#')) {
        format.m_kind = Kind::Date;
        return format;
    }
    // An empty trailing section is kept: "0.00;-0.00;" gives a third section with no text, which
    // prints zeros blank.
    const QStringList parts = pattern.split(u';');
    if (parts.size() > 3) {
        if (error)
            *error = QStringLiteral("数字格式“%1”最多分三段").arg(pattern);
        return std::nullopt;
    }
    format.m_kind = Kind::Number;
    for (const QString &part : parts) {
        auto section = parseSection(part, error);
        if (!section)
            return std::nullopt;
        format.m_sections.append(*section);
    }
    // Only the first section must hold digits; negative and zero sections may be text alone.
    if (!format.m_sections.first().hasDigits) {
        if (error)
            *error = QStringLiteral("数字格式“%1”的第一段没有数字位").arg(pattern);
        return std::nullopt;
    }
    return format;
}

ValueFormat ValueFormat::ofWindow(const QString &pattern, bool zeroBlank)
{
    ValueFormat format;
    format.m_pattern = pattern;
    if (!pattern.isEmpty())
        format.m_kind = Kind::Window;
    // Kind is set first, so an empty pattern stays Plain and zeroBlank drops; it drops for date
    // patterns too.
    format.m_zeroBlank = zeroBlank && format.isNumberPattern();
    return format;
}

bool ValueFormat::isDatePattern() const
{
    return m_kind == Kind::Date ||
           (m_kind == Kind::Window && !m_pattern.contains(u'0') && !m_pattern.contains(u'#'));
}

bool ValueFormat::isBareNumberPattern() const
{
    return m_kind == Kind::Number && m_sections.first().prefix.isEmpty() &&
           m_sections.first().suffix.isEmpty();
}

bool ValueFormat::leavesZeroBlank() const
{
    return m_kind == Kind::Number && m_sections.size() == 3 && !m_sections.at(2).hasDigits &&
           m_sections.at(2).prefix.isEmpty();
}

QString ValueFormat::sheetPattern() const
{
    // Example: "#,##0.00" with zero blank gives "#,##0.00;-#,##0.00;".
    return m_zeroBlank ? m_pattern + QStringLiteral(";-") + m_pattern + u';' : m_pattern;
}

std::optional<ValueFormat::NumberSection> ValueFormat::parseSection(const QString &text,
                                                                    QString *error)
{
    NumberSection section;
    int start = 0;
    while (start < text.size() && !isDigitPlaceholder(text.at(start)))
        ++start;
    if (start == text.size()) {
        section.prefix = text; // literal only
        return section;
    }
    // Leading grouping commas or a point before the first placeholder belong to the core.
    while (start > 0 && numberChars.contains(text.at(start - 1)))
        --start;
    int end = start;
    // The core runs over placeholders, commas and points; the rest is suffix, which may hold no
    // further placeholder, so "0 to 0" is refused.
    while (end < text.size() && numberChars.contains(text.at(end)))
        ++end;
    section.prefix = text.left(start);
    section.suffix = text.mid(end);
    if (section.suffix.contains(u'0') || section.suffix.contains(u'#')) {
        if (error)
            *error = QStringLiteral("数字格式“%1”的数字位必须连在一起").arg(text);
        return std::nullopt;
    }
    const QString core = text.mid(start, end - start);
    const int point = int(core.indexOf(u'.'));
    const QString integer = point < 0 ? core : core.left(point);
    const QString decimals = point < 0 ? QString() : core.mid(point + 1);
    // "0.0.0" and "0.0,0" are refused here.
    if (decimals.contains(u'.') || decimals.contains(u',')) {
        if (error)
            *error = QStringLiteral("数字格式“%1”的小数部分只能由 0 和 # 组成").arg(text);
        return std::nullopt;
    }
    section.hasDigits = true;
    // Example "#,##0.0#": integer "#,##0" gives grouping and minInteger 1, decimals "0#" give
    // minDecimals 1 and maxDecimals 2; only zeros count as required digits.
    section.grouping = integer.contains(u',');
    section.percent = section.prefix.contains(u'%') || section.suffix.contains(u'%');
    section.minInteger = int(integer.count(u'0'));
    section.minDecimals = int(decimals.count(u'0'));
    section.maxDecimals = int(decimals.size());
    return section;
}

QString ValueFormat::formatSection(const NumberSection &section, Decimal value)
{
    if (!section.hasDigits)
        return section.prefix;
    // Percent scales before rounding: 0.1234 under "0.0%" rounds 12.34 to 12.3.
    if (section.percent)
        value = value * Decimal(100);
    const Decimal rounded = value.rounded(section.maxDecimals);
    QString text = rounded.toString(); // exactly maxDecimals places
    // The sign is dropped here; formatNumber adds it or leaves it to the negative section's
    // literals.
    if (text.startsWith(u'-'))
        text.remove(0, 1);
    const int point = int(text.indexOf(u'.'));
    QString integer = point < 0 ? text : text.left(point);
    QString decimals = point < 0 ? QString() : text.mid(point + 1);
    // Decimal zeros beyond the required ones are trimmed: "0.0#" on 1.50 gives "1.5", "0.##" on 2
    // gives "2" with no point.
    while (decimals.size() > section.minDecimals && decimals.endsWith(u'0'))
        decimals.chop(1);
    // With no required integer digit a zero integer is dropped: "#.00" on 0.5 gives ".50".
    if (integer == QLatin1String("0") && section.minInteger == 0)
        integer.clear();
    while (integer.size() < section.minInteger)
        integer.prepend(u'0');
    if (section.grouping)
        integer = groupThousands(integer);
    QString out = section.prefix + integer;
    if (!decimals.isEmpty())
        out += u'.' + decimals;
    return out + section.suffix;
}

const ValueFormat::NumberSection *ValueFormat::sectionFor(const Decimal &value) const
{
    const NumberSection &first = m_sections.first();
    // The zero test uses the first section's precision, plus two places for a percent, so 0.004
    // under "0.00" takes the zero branch.
    if (value.rounded(first.maxDecimals + (first.percent ? 2 : 0)).isZero())
        return nullptr;
    if (value.isNegative() && m_sections.size() >= 2)
        return &m_sections.at(1);
    return &first;
}

QString ValueFormat::formatNumber(const Decimal &value) const
{
    const NumberSection *section = sectionFor(value);
    if (!section)
        return formatSection(m_sections.value(2, m_sections.first()), Decimal());
    if (section != &m_sections.first())
        return formatSection(*section, -value);
    const QString text = formatSection(*section, value.isNegative() ? -value : value);
    // With one section the minus precedes the prefix: "¥0.00" prints -3 as "-¥3.00".
    return value.isNegative() ? u'-' + text : text;
}

Decimal ValueFormat::roundedAsShown(const Decimal &value) const
{
    if (m_kind == Kind::Window)
        return isDatePattern() ? value : displayformat::shownNumber(value, m_pattern);
    if (m_kind != Kind::Number)
        return value;
    const NumberSection *section = sectionFor(value);
    if (!section)
        return Decimal();
    // A percent keeps two more places: 0.1234 under "0.0%" gives 0.123, as shown.
    return value.rounded(section->maxDecimals + (section->percent ? 2 : 0));
}

QString ValueFormat::apply(const QVariant &value) const
{
    switch (m_kind) {
    case Kind::Plain:
        return reportvalue::toText(value);
    case Kind::Capital: {
        const auto amount = reportvalue::toDecimal(value);
        return amount ? capitalAmount(*amount) : reportvalue::toText(value);
    }
    case Kind::Date: {
        const auto at = reportvalue::toDateTime(value);
        return at ? at->toString(m_pattern) : reportvalue::toText(value);
    }
    case Kind::Number: {
        const auto number = reportvalue::toDecimal(value);
        return number ? formatNumber(*number) : reportvalue::toText(value);
    }
    case Kind::Window: {
        if (isDatePattern()) {
            const auto at = reportvalue::toDateTime(value);
            return at ? displayformat::formatDateTime(*at, m_pattern) : reportvalue::toText(value);
        }
        const auto number = reportvalue::toDecimal(value);
        // The zero test runs on the window format's rounded figure, so a value that shows as zero
        // prints empty.
        if (number && m_zeroBlank && displayformat::shownNumber(*number, m_pattern).isZero())
            return {};
        return number ? displayformat::formatNumber(*number, m_pattern)
                      : reportvalue::toText(value);
    }
    }
    // Reached only if m_kind holds none of the five enumerators.
    return {};
}
