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
        if (!field.displayFormat().isEmpty())
            return displayformat::formatNumber(value, field.displayFormat());
        return value.rounded(0).toString();
    case FieldType::Decimal:
    case FieldType::Money:
    case FieldType::Float:
        if (!field.displayFormat().isEmpty())
            return displayformat::formatNumber(value, field.displayFormat());
        if (field.currency())
            return displayformat::formatCurrency(value);
        if (field.type() == FieldType::Money)
            return displayformat::formatMoney(value);
        return value.toGeneralString();
    default:
        return QStringLiteral("0");
    }
}

QString CountText(qint64 total)
{
    return Decimal::fromUnits(total, TQLAggregate::Scale).toGeneralString();
}

} // namespace footertext
