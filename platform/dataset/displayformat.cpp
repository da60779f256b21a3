/*
 * Turns numbers and dates into display text. A number pattern is split into up to three ';'
 * sections. sectionFor picks the section that fits the value's sign and whether it rounds to zero.
 * parseSection reads that section into a NumberSection: its literals, the digits it requires and
 * its decimal places. render rounds the magnitude to those places, trims and pads it, and adds the
 * sign and literals. Dates are written by scanning the pattern one run of equal letters at a time.
 */
#include "displayformat.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace displayformat
{

namespace
{

// Literals before the first placeholder form the prefix, and the rest form the suffix. For "0.0#":
// minInt 1, minFrac 1, maxFrac 2.
struct NumberSection {
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool grouping = false;
    bool hasDigits = false;
};

// Splits at ';' outside quoted literals.
QList<QStringView> sectionsOf(QStringView pattern)
{
    // A ';' inside quotes stays part of the section, and an unclosed quote keeps the rest of the
    // pattern together. The result always holds at least one section: "0;(0)" gives "0" and "(0)".
    QList<QStringView> sections;
    QChar quote;
    qsizetype start = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(pattern.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(pattern.mid(start));
    return sections;
}

bool isPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

NumberSection parseSection(QStringView text)
{
    NumberSection s;
    bool afterPoint = false;
    // Literals go to the prefix until a placeholder or decimal point has been seen, then to the
    // suffix: "# kg" puts " kg" in the suffix.
    auto literal = [&](QStringView piece) { (s.hasDigits ? s.suffix : s.prefix) += piece; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            qsizetype end = text.indexOf(c, i + 1);
            if (end < 0)
                end = text.size();
            literal(text.mid(i + 1, end - i - 1));
            i = end;
        } else if (isPlaceholder(c)) {
            s.hasDigits = true;
            if (afterPoint) {
                ++s.maxFrac;
                if (c == u'0')
                    s.minFrac = s.maxFrac;
            } else if (c == u'0') {
                ++s.minInt;
            }
        } else if (c == u'.' && !afterPoint &&
                   (s.hasDigits || (i + 1 < text.size() && isPlaceholder(text[i + 1])))) {
            afterPoint = true;
            s.hasDigits = true;
        } else if (c == u',' && !afterPoint && s.hasDigits) {
            // Zeros before a group separator place it; they do not pad the number, so that
            // "0,0.00" shows 0.00 and 5.00 rather than 00.00 and 05.00.
            s.grouping = true;
            s.minInt = 0;
        } else {
            literal(text.mid(i, 1));
        }
    }
    return s;
}

// Puts ',' before each group of three counted from the right: "1234567" becomes "1,234,567".
QString grouped(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString render(const Decimal &magnitude, bool negative, const NumberSection &s)
{
    // A section without placeholders shows only its literal text, whatever the value.
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    Decimal rounded = magnitude.rounded(s.maxFrac);
    QString text = rounded.toString();
    qsizetype point = text.indexOf(u'.');
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Fraction digits beyond minFrac are dropped while they are zeros: 1.5 under "0.##" shows
    // "1.5".
    while (fraction.size() > s.minFrac && fraction.endsWith(u'0'))
        fraction.chop(1);
    // When no integer digit is required, a zero whole part disappears: 0.5 under "#.00" starts
    // with ".".
    if (whole == u"0" && s.minInt == 0)
        whole.clear();
    if (whole.size() < s.minInt)
        whole.prepend(QString(s.minInt - whole.size(), u'0'));
    if (s.grouping)
        whole = grouped(whole);
    QString number = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    // The sign depends on the rounded value, so -0.004 under "0.00" shows no minus sign; the sign
    // sits between the prefix and the digits.
    bool showSign = negative && !rounded.isZero();
    return s.prefix + (showSign ? QStringLiteral("-") : QString()) + number + s.suffix;
}

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

int runLength(QStringView text, qsizetype at)
{
    // Counts the letter at `at` and the same letters after it, ignoring case: "Mm" counts 2.
    QChar c = text[at].toLower();
    int n = 1;
    while (at + n < text.size() && text[at + n].toLower() == c)
        ++n;
    return n;
}

// The section of `pattern` that shows `value`: the negative one for a negative value where
// the pattern has one, the zero one for what rounds to zero where it has that.
struct ChosenSection {
    NumberSection section;
    bool signInPattern = false;
    bool zero = false;
};

ChosenSection sectionFor(const Decimal &value, const QString &pattern)
{
    const QList<QStringView> sections = sectionsOf(pattern);
    // sections[0] always exists, because sectionsOf returns at least one piece.
    ChosenSection chosen{parseSection(sections[0])};
    if (value.isNegative() && sections.size() >= 2 && !sections[1].isEmpty()) {
        chosen.section = parseSection(sections[1]);
        chosen.signInPattern = true;
    }
    // Whether the value rounds to zero is judged at the places of the section already chosen. With
    // "0.00;(0.00);\"nil\"", -0.001 first picks the negative section, rounds to zero at two
    // places, and so shows "nil".
    if (sections.size() >= 3 && !sections[2].isEmpty() &&
        value.rounded(chosen.section.maxFrac).isZero())
        chosen = {parseSection(sections[2]), false, true};
    return chosen;
}

} // namespace

QString formatNumber(const Decimal &value, const QString &pattern)
{
    const ChosenSection chosen = sectionFor(value, pattern);
    if (chosen.zero)
        return render(Decimal(), false, chosen.section);
    const bool negative = value.isNegative();
    // The magnitude is passed on. A minus sign is added only when the chosen section does not
    // express the sign itself: -5 under "0" gives "-5", and under "0;(0)" gives "(5)".
    return render(negative ? -value : value, negative && !chosen.signInPattern, chosen.section);
}

QString labelOf(const QString &pattern)
{
    // A pattern without digit placeholders, such as a date's, has no label.
    if (!pattern.contains(u'0') && !pattern.contains(u'#'))
        return {};
    static const QRegularExpression number(QStringLiteral("[-+0#.,]"));
    // The label is the text before the first character that can start a number.
    return pattern.left(std::max<qsizetype>(pattern.indexOf(number), 0));
}

Decimal shownNumber(const Decimal &value, const QString &pattern)
{
    const ChosenSection chosen = sectionFor(value, pattern);
    // A zero section, or one that shows no digits, contributes zero. Otherwise the signed value is
    // rounded as render rounds it, so footer totals agree with the cells.
    if (chosen.zero || !chosen.section.hasDigits)
        return Decimal();
    return value.rounded(chosen.section.maxFrac);
}

QString formatDateTime(const QDateTime &value, const QString &pattern)
{
    const QDate date = value.date();
    const QTime time = value.time();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        const QChar lower = c.toLower();
        // Quoted text is copied as it is; an unclosed quote runs to the end of the pattern.
        if (c == u'"' || c == u'\'') {
            qsizetype end = pattern.indexOf(c, i + 1);
            if (end < 0)
                end = pattern.size();
            out += QStringView(pattern).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const int n = runLength(pattern, i);
        int used = n;
        switch (lower.unicode()) {
        case u'y':
            // A run of three or more gives the four-digit year, otherwise the last two digits; the
            // whole run is consumed either way.
            out += n >= 3 ? padded(date.year(), 4) : padded(date.year() % 100, 2);
            afterHour = false;
            break;
        case u'm':
            // Only an 'h' sets afterHour, and literals such as ':' do not clear it, so "hh:mm"
            // shows minutes. Otherwise one or two letters give the month number, three a short
            // month name and four a long one. A longer run is cut at the cap, and the leftover
            // letters start a new run: "mmmmm" is a long name followed by a one-digit month.
            used = std::min(n, afterHour ? 2 : 4);
            if (afterHour)
                out += padded(time.minute(), used);
            else if (used <= 2)
                out += padded(date.month(), used);
            else
                out += chinese.monthName(date.month(),
                                         used == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            afterHour = false;
            break;
        case u'd':
            used = std::min(n, 4);
            // Three or four 'd' give the weekday name, not the day number.
            if (used <= 2)
                out += padded(date.day(), used);
            else
                out += chinese.dayName(date.dayOfWeek(),
                                       used == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            afterHour = false;
            break;
        case u'h':
            used = std::min(n, 2);
            out += padded(time.hour(), used);
            afterHour = true;
            break;
        case u'n':
            used = std::min(n, 2);
            out += padded(time.minute(), used);
            break;
        case u's':
            used = std::min(n, 2);
            out += padded(time.second(), used);
            break;
        case u'z':
            // One or two 'z' use only one letter, so each letter prints the milliseconds unpadded.
            used = n >= 3 ? 3 : 1;
            out += padded(time.msec(), used);
            break;
        case u'/':
            used = 1;
            out += u'-';
            break;
        // Every other character, such as ':' or a space, is copied one at a time.
        default:
            used = 1;
            out += c;
            break;
        }
        i += used;
    }
    return out;
}

QString formatCurrency(const Decimal &value)
{
    return formatNumber(value, QString::fromUtf16(CurrencyPattern));
}

QString shortDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString dateTimeText(const QDateTime &value)
{
    // Only exactly midnight (no seconds or milliseconds) drops the time.
    if (value.time() == QTime(0, 0))
        return shortDate(value.date());
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace displayformat
