/*
 * Turns footer aggregate totals into text. SumText chooses between the field's own display format,
 * whole-number rounding and the general number format, according to the field's type. CountText
 * turns a count held in aggregate units back into a plain number.
 */
#include "footertext.h"

#include "aggregates.h"
#include "decimal.h"
#include "displayformat.h"
#include "field.h"

namespace footertext
{

QString SumText(const Field &field, const Decimal &value)
{
    switch (field.type()) {
    case FieldType::Integer:
    case FieldType::Decimal:
    case FieldType::Money:
    case FieldType::Float:
        if (const QString pattern = field.shownFormat(); !pattern.isEmpty())
            return displayformat::formatNumber(value, pattern);
        if (field.type() == FieldType::Integer)
            return value.rounded(0).toString();
        return value.toGeneralString();
    default:
        // Fields of any other type show "0" whatever the total holds.
        return QStringLiteral("0");
    }
}

QString CountText(qint64 total)
{
    return Decimal::fromUnits(total, TQLAggregate::Scale).toGeneralString();
}

} // namespace footertext
