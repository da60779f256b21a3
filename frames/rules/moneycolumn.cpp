/*
 * Money is decided first by the field's type or its declared figure; only for decimal and float
 * fields is the schema consulted.
 */
#include "moneycolumn.h"

#include "field.h"
#include "tabledefs.h"

bool moneycolumn::holdsMoney(const Field &field, const QStringList &tables)
{
    if (field.type() == FieldType::Money || field.figure() == Figure::Money)
        return true;
    if (field.type() != FieldType::Decimal && field.type() != FieldType::Float)
        return false;
    return schema::figureOf(tables, field.name()) == Figure::Money;
}
