#pragma once

#include "decimal.h"
#include "fieldtypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The value conversions behind the fields. A field's value in a QVariant is
// invalid for null, otherwise qint64 (Integer), Decimal at the field's scale,
// Money, double (Float), QString, QDate, QDateTime, bool or QByteArray.
namespace fieldvalue
{

// `value` as a field of `type` holds it; throws DataSetError when it cannot be.
// `scale` is the decimal places of a Decimal field.
QVariant convert(const QVariant &value, FieldType type, int scale);

// Text typed into an editor: empty text is null for every type but Text.
QVariant parseText(const QString &text, FieldType type, int scale);

// Any number, numeric text or boolean as an exact decimal; nullopt otherwise.
std::optional<Decimal> toNumber(const QVariant &value);

// Readers of a field's value; null reads as 0, empty text, an invalid date or false.
qint64 toInteger(const QVariant &value);
Decimal toDecimal(const QVariant &value);
double toFloat(const QVariant &value);
QString toText(const QVariant &value); // numbers in general format, dates yyyy-MM-dd
QDate toDate(const QVariant &value);
QDateTime toDateTime(const QVariant &value);
bool toBoolean(const QVariant &value);

// A text under which equal keys of any numeric type meet (5, 5.00 and 5.0 as
// Money all give the same), used to index rows by key.
QString keyText(const QVariant &value);

bool isNumericType(FieldType type);
bool isTemporalType(FieldType type);

} // namespace fieldvalue
