/*
 * Readers of a DataSet's current row by column name, for binding a save. They return text, an
 * integer with an empty field as 0, and a decimal wrapped in a QVariant. One finds the first
 * negative among given amounts.
 */
#include "accountfields.h"

#include "dataset.h"
#include "field.h"

namespace
{

const Field *fieldOf(const DataSet &d, const char *name)
{
    return d.fieldByName(QLatin1String(name));
}

} // namespace

namespace accountfields
{

QString textOf(const DataSet &d, const char *name)
{
    return fieldOf(d, name)->asString();
}

qint64 integerOf(const DataSet &d, const char *name)
{
    const Field *f = fieldOf(d, name);
    return f->isNull() ? 0 : f->asInteger();
}

QVariant numberOf(const DataSet &d, const char *name)
{
    return QVariant::fromValue(fieldOf(d, name)->asDecimal());
}

std::optional<Amount> negativeAmong(const DataSet &d, std::initializer_list<Amount> amounts)
{
    for (const Amount &a : amounts) {
        const Field *f = fieldOf(d, a.column);
        // Empty fields are passed over, and the first negative in the caller's order is the one
        // reported.
        if (!f->isNull() && f->asDecimal().isNegative())
            return a;
    }
    return std::nullopt;
}

} // namespace accountfields
