/*
 * Converts result cells into the program's value types, with a null cell reading as zero, empty
 * text or an invalid date, and builds the key the database compares text by. decimalOf picks its
 * conversion by the cell's type: a Decimal passes through, integers and bools become whole
 * numbers, and doubles are fixed at `scale` places.
 */
#include "rentvalues.h"

namespace rentvalues
{

Decimal decimalOf(const QVariant &cell, int scale)
{
    if (!cell.isValid() || cell.isNull())
        return Decimal();
    if (cell.metaType() == QMetaType::fromType<Decimal>())
        return cell.value<Decimal>();
    switch (cell.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        return Decimal(qint64(cell.toLongLong()));
    case QMetaType::Double:
        return Decimal::fromDouble(cell.toDouble(), scale);
    default:
        // Any other cell is parsed as text, and text that does not parse reads as 0, like a null
        // cell.
        return Decimal::parse(cell.toString()).value_or(Decimal());
    }
}

int intOf(const QVariant &cell)
{
    return cell.isNull() ? 0 : int(cell.toLongLong());
}

QString textOf(const QVariant &cell)
{
    return cell.isNull() ? QString() : cell.toString();
}

QDate dateOf(const QVariant &cell)
{
    if (cell.metaType() == QMetaType::fromType<QDate>())
        return cell.toDate();
    if (cell.metaType() == QMetaType::fromType<QDateTime>())
        return cell.toDateTime().date();
    // Any other cell must start with an ISO date such as 2024-03-05; an empty or unparsable text
    // gives an invalid QDate.
    return QDate::fromString(cell.toString().left(10), Qt::ISODate);
}

QString collatedKey(QStringView text)
{
    // Only trailing spaces go, so "Ab  " and "ab" share the key "ab" while a leading blank still
    // counts.
    while (text.endsWith(u' '))
        text.chop(1);
    QString key;
    key.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is lowered as one code point; an unpaired surrogate is lowered alone.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const char32_t lower = QChar::toLower(c);
        key.append(QString::fromUcs4(&lower, 1));
    }
    return key;
}

} // namespace rentvalues
