/*
 * Turns the QVariant values of data sets and variables into decimals, date-times and display text
 * for report cells. toText() handles text, dates, booleans and floating point itself and hands
 * integers, Decimal and Money to toDecimal(); any other type falls back on QVariant's own text.
 */
#include "reportvalue.h"

#include <QDate>
#include <QDateTime>

namespace reportvalue
{

std::optional<Decimal> toDecimal(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return Decimal(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble(), 10);
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        // Blank or all-space text reads as no number, not as zero.
        if (text.isEmpty())
            return std::nullopt;
        return Decimal::parse(text);
    }
    default:
        if (value.typeId() == qMetaTypeId<Decimal>())
            return value.value<Decimal>();
        if (value.typeId() == qMetaTypeId<Money>())
            return value.value<Money>().toDecimal();
        return std::nullopt;
    }
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return value.typeId() == qMetaTypeId<Decimal>() || value.typeId() == qMetaTypeId<Money>();
    }
}

std::optional<QDateTime> toDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = value.toString().trimmed();
    // Text is trimmed first, and the patterns are tried in order until one yields a valid
    // date-time; a date alone reads as midnight of that day.
    for (const char *pattern : {"yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1String(pattern));
        if (parsed.isValid())
            return parsed;
    }
    return std::nullopt;
}

QString datePattern(const QVariant &value)
{
    // Only a QDateTime whose time is not midnight shows its time; a QDate, or a date-time at
    // exactly 00:00, shows the date alone.
    const bool withTime =
        value.typeId() == QMetaType::QDateTime && value.toDateTime().time() != QTime(0, 0);
    return withTime ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd");
}

QString toText(const QVariant &value)
{
    // An invalid or null variant prints as empty text, not as zero or an empty date.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        // The dereference holds because toDateTime() returns a value for every QDate and
        // QDateTime.
        return toDateTime(value)->toString(datePattern(value));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(value.toDouble(), 15).toGeneralString();
    default:
        if (const auto number = toDecimal(value))
            return number->toGeneralString();
        return value.toString();
    }
}

} // namespace reportvalue
