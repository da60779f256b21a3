/*
 * Converts values between the QVariant forms that fields hold, reading text as the program writes
 * it and throwing DataSetError through refuse when a value cannot become the wanted type. convert
 * picks one private converter per FieldType, and parseText puts the editor's empty-is-null rule in
 * front of it. The to* readers take the same inputs but never call refuse; on failure they give 0,
 * false, empty text or an invalid date. Most numeric paths go through toNumber, and keyText builds
 * row-index keys on top of it.
 */
#include "fieldvalue.h"

#include "dataseterror.h"
#include "plainwidth.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace fieldvalue
{

namespace
{

bool isDecimal(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}
bool isMoney(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Money>();
}

// The message is built from the value's own text and a name picked by int(type), so the names must
// stay in the order FieldType declares its members.
[[noreturn]] void refuse(const QVariant &value, FieldType type)
{
    static const char16_t *const names[] = {u"整数", u"小数",     u"金额",   u"数值",      u"文本",
                                            u"日期", u"日期时间", u"逻辑值", u"二进制数据"};
    throw DataSetError(QStringLiteral("'%1'不是有效的%2")
                           .arg(toText(value), QString::fromUtf16(names[int(type)])));
}

// Dates as the program writes them: year first, '-', '/' or '.' between the parts,
// and nothing else but a time of day, which a date leaves out.
QDate parseDate(QStringView text)
{
    // The backreference makes the first separator repeat, so a slash followed by a dash is
    // refused. The optional time is matched but not captured, and an impossible day such as month
    // 13 gives an invalid QDate, which callers then refuse.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})"
                       "(?:[ T]+[0-9]{1,2}:[0-9]{1,2}(?::[0-9]{1,2}(?:\\.[0-9]{1,3})?)?)?$"));
    const auto m = pattern.match(plainWidth(text));
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QDateTime parseDateTime(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})"
        "(?:[ T]+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.([0-9]{1,3}))?)?)?$"));
    const auto m = pattern.match(plainWidth(text));
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    QTime time(0, 0);
    if (m.hasCaptured(5)) {
        // A fraction of a second is read as the leading digits of the milliseconds: ".5" is padded
        // to "500" and gives 500 ms, while ".12" becomes "1200" and is cut to "120".
        const QString ms = m.captured(8);
        time = QTime(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt(),
                     ms.isEmpty() ? 0 : (ms + QStringLiteral("00")).left(3).toInt());
    }
    // Out-of-range parts such as hour 25 or February 30 make the date or the time invalid, and the
    // whole text then counts as no date-time.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// A number as typed or stored: commas only between groups of three whole digits.
std::optional<Decimal> parseNumber(QStringView text)
{
    static const QRegularExpression grouped(
        QStringLiteral("^[+-]?[0-9]{1,3}(?:,[0-9]{3})+(?:\\.[0-9]*)?$"));
    // plainWidth first folds full-width digits, signs and commas to ASCII, so full-width input
    // meets the same pattern.
    QString plain = plainWidth(text);
    // Commas are accepted only in the grouped shape: "1,234.5" becomes "1234.5", but "12,34" or
    // "1234," is refused instead of being read with its commas dropped.
    if (plain.contains(u',')) {
        if (!grouped.match(plain).hasMatch())
            return std::nullopt;
        plain.remove(u',');
    }
    return Decimal::parse(plain);
}

std::optional<bool> parseBoolean(const QString &text)
{
    const QString t = text.trimmed().toLower();
    // The text is trimmed and lower-cased before the match, so "TRUE", " Yes " and "是" all read as
    // true. Anything not in either list is neither.
    if (t == u"true" || t == u"1" || t == u"yes" || t == u"是" || t == u"y" || t == u"t")
        return true;
    if (t == u"false" || t == u"0" || t == u"no" || t == u"否" || t == u"n" || t == u"f")
        return false;
    return std::nullopt;
}

QVariant convertInteger(const QVariant &value)
{
    // Text must name a whole number exactly: "3.00" gives 3, but "2.5" is refused instead of
    // rounded. Values that are not text are rounded below.
    if (value.metaType().id() == QMetaType::QString) {
        auto n = parseNumber(value.toString());
        if (!n || n->rounded(0) != *n)
            refuse(value, FieldType::Integer);
        return convertInteger(QVariant::fromValue(*n));
    }
    auto n = toNumber(value);
    if (!n)
        refuse(value, FieldType::Integer);
    Decimal whole = n->rounded(0);
    constexpr auto lowest = std::numeric_limits<qint64>::min();
    constexpr auto highest = std::numeric_limits<qint64>::max();
    // The rounded value must fit qint64 before it is narrowed, so an out-of-range number is
    // refused instead of wrapped.
    if (whole.units() <= lowest || whole.units() > highest)
        refuse(value, FieldType::Integer);
    return QVariant::fromValue(qint64(whole.units()));
}

// `type` names what the field wants when the value is no number.
Decimal exactNumber(const QVariant &value, FieldType type)
{
    std::optional<Decimal> n;
    // Doubles go directly to a decimal at MaxScale here instead of through toNumber. Text goes
    // through parseNumber, and every other type through toNumber, so a bool gives 0 or 1.
    if (value.metaType().id() == QMetaType::QString)
        n = parseNumber(value.toString());
    else if (value.metaType().id() == QMetaType::Double)
        n = Decimal::fromDouble(value.toDouble(), Decimal::MaxScale);
    else
        n = toNumber(value);
    if (!n)
        refuse(value, type);
    return *n;
}

QVariant convertDecimal(const QVariant &value, int scale)
{
    // withScale sets the decimal to the field's own number of places before it is stored.
    return QVariant::fromValue(exactNumber(value, FieldType::Decimal).withScale(scale));
}

QVariant convertMoney(const QVariant &value)
{
    // A Money value is returned as it is. Anything else goes through exactNumber and
    // Money::fromDecimal.
    if (isMoney(value))
        return value;
    return QVariant::fromValue(Money::fromDecimal(exactNumber(value, FieldType::Money)));
}

QVariant convertFloat(const QVariant &value)
{
    // Numeric text is parsed exactly and only then turned into a double, so "1,234.5" reads as
    // 1234.5.
    if (value.metaType().id() == QMetaType::QString) {
        auto n = parseNumber(value.toString());
        if (!n)
            refuse(value, FieldType::Float);
        return QVariant::fromValue(n->toDouble());
    }
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return QVariant::fromValue(value.toDouble());
    auto n = toNumber(value);
    if (!n)
        refuse(value, FieldType::Float);
    return QVariant::fromValue(n->toDouble());
}

QVariant convertDate(const QVariant &value)
{
    QDate d;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        d = value.toDate();
        break;
    case QMetaType::QDateTime:
        d = value.toDateTime().date();
        break;
    case QMetaType::QString:
        d = parseDate(value.toString());
        break;
    default:
        break;
    }
    if (!d.isValid())
        refuse(value, FieldType::Date);
    return QVariant::fromValue(d);
}

QVariant convertDateTime(const QVariant &value)
{
    QDateTime d;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        d = value.toDate().startOfDay();
        break;
    case QMetaType::QDateTime:
        d = value.toDateTime();
        break;
    case QMetaType::QString:
        d = parseDateTime(value.toString());
        break;
    default:
        break;
    }
    if (!d.isValid())
        refuse(value, FieldType::DateTime);
    // Date-time columns hold a wall-clock time without a zone.
    return QVariant::fromValue(QDateTime(d.date(), d.time()));
}

QVariant convertBoolean(const QVariant &value)
{
    // Booleans pass through unchanged and text uses parseBoolean's word lists. Numbers are true
    // when not zero, so 2 and -0.5 both give true.
    if (value.metaType().id() == QMetaType::Bool)
        return value;
    if (value.metaType().id() == QMetaType::QString) {
        auto b = parseBoolean(value.toString());
        if (!b)
            refuse(value, FieldType::Boolean);
        return QVariant::fromValue(*b);
    }
    auto n = toNumber(value);
    if (!n)
        refuse(value, FieldType::Boolean);
    return QVariant::fromValue(!n->isZero());
}

} // namespace

QString plainWidth(QStringView text)
{
    // The text is trimmed, then the full-width block U+FF01 to U+FF5E is mapped onto ASCII by
    // subtracting 0xFEE0: full-width 1 (U+FF11) becomes '1' (U+0031).
    QString plain = text.trimmed().toString();
    for (QChar &c : plain) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFEE0));
        else if (c.unicode() == 0x2212) // the minus sign
            c = u'-';
    }
    return plain;
}

bool isNumericType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Decimal || type == FieldType::Money ||
           type == FieldType::Float;
}

bool isTemporalType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::DateTime;
}

QVariant convert(const QVariant &value, FieldType type, int scale)
{
    // An invalid QVariant is null for every type, and it converts to null without any check.
    if (!value.isValid())
        return {};
    switch (type) {
    case FieldType::Integer:
        return convertInteger(value);
    case FieldType::Decimal:
        return convertDecimal(value, scale);
    case FieldType::Money:
        return convertMoney(value);
    case FieldType::Float:
        return convertFloat(value);
    case FieldType::Text:
        return QVariant::fromValue(toText(value));
    case FieldType::Date:
        return convertDate(value);
    case FieldType::DateTime:
        return convertDateTime(value);
    case FieldType::Boolean:
        return convertBoolean(value);
    case FieldType::Blob:
        // Text becomes its UTF-8 bytes; any other value goes through QVariant::toByteArray.
        if (value.metaType().id() == QMetaType::QString)
            return QVariant::fromValue(value.toString().toUtf8());
        return QVariant::fromValue(value.toByteArray());
    }
    return {};
}

QVariant parseText(const QString &text, FieldType type, int scale)
{
    // A Text field keeps the text untrimmed, and empty text stays an empty string. Every other
    // type trims the text and reads blank text as null.
    if (type == FieldType::Text)
        return QVariant::fromValue(text);
    if (text.trimmed().isEmpty())
        return {};
    return convert(QVariant::fromValue(text.trimmed()), type, scale);
}

std::optional<Decimal> toNumber(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    if (isDecimal(value))
        return value.value<Decimal>();
    if (isMoney(value))
        return value.value<Money>().toDecimal();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Decimal(qint64(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values are built from their units at scale 0 instead of going through qint64.
        return Decimal::fromUnits(Decimal::Units(value.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float:
        // Infinity and NaN count as no number, so they give nullopt and never reach fromDouble.
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return Decimal::fromDouble(value.toDouble(), Decimal::MaxScale);
    case QMetaType::Bool:
        return Decimal(value.toBool() ? 1 : 0);
    case QMetaType::QString:
        return parseNumber(value.toString());
    default:
        return std::nullopt;
    }
}

qint64 toInteger(const QVariant &value)
{
    // A qint64, the form an Integer field holds, is returned without a decimal round trip. Other
    // values are rounded, and null or non-numeric values give 0.
    if (value.metaType().id() == QMetaType::LongLong)
        return value.toLongLong();
    auto n = toNumber(value);
    return n ? n->rounded(0).units64() : 0;
}

Decimal toDecimal(const QVariant &value)
{
    return toNumber(value).value_or(Decimal());
}

double toFloat(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Double)
        return value.toDouble();
    auto n = toNumber(value);
    return n ? n->toDouble() : 0.0;
}

QString toText(const QVariant &value)
{
    if (!value.isValid())
        return {};
    if (isDecimal(value))
        return value.value<Decimal>().toGeneralString();
    if (isMoney(value))
        return value.value<Money>().toDecimal().toGeneralString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Floats are written through a decimal at MaxScale, so they print in the same general
        // format as Decimal and Money.
        return Decimal::fromDouble(value.toDouble(), Decimal::MaxScale).toGeneralString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight prints as its date alone, so a date converted to
        // DateTime reads back as the same text.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QDate toDate(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString:
        return parseDate(value.toString());
    default:
        return {};
    }
}

QDateTime toDateTime(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QString:
        return parseDateTime(value.toString());
    default:
        return {};
    }
}

bool toBoolean(const QVariant &value)
{
    // Unlike convertBoolean this never throws: unknown words, null and non-numeric values all read
    // as false.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (value.metaType().id() == QMetaType::QString)
        return parseBoolean(value.toString()).value_or(false);
    auto n = toNumber(value);
    return n && !n->isZero();
}

QString keyText(const QVariant &value)
{
    // Null has one fixed key, so all null keys meet.
    if (!value.isValid())
        return QStringLiteral("\x01");
    switch (value.metaType().id()) {
    // Each kind gets a leading letter, so the text "5" (s5) and the number 5 (n5) never share a
    // key. Dates and date-times share 'd', but a date and the same day's midnight as a date-time
    // still differ, because the second carries its time.
    case QMetaType::QString:
        return u's' + value.toString();
    case QMetaType::QDate:
        return u'd' + value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return u'd' + value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return u'b' + QString::fromLatin1(value.toByteArray().toHex());
    default:
        break;
    }
    // normalized drops the scale before the text is taken. A bool also reaches this point through
    // toNumber, so true and 1 share the key "n1". Values toNumber cannot read fall back to
    // QVariant::toString after '?'.
    auto n = toNumber(value);
    if (n)
        return u'n' + n->normalized().toString();
    return u'?' + value.toString();
}

} // namespace fieldvalue
