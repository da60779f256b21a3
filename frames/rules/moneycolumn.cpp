#include "moneycolumn.h"

#include "field.h"
#include "gridcolumn.h"
#include "tabledefs.h"

#include <QHash>

namespace
{

bool keepsMoney(const ColumnDef &c)
{
    return c.kind == ColumnKind::Decimal && c.precision == 19 && c.scale == 4;
}

// Each column name of the schema, lower case, with whether every table that has it keeps
// money in it.
const QHash<QString, bool> &moneyEverywhere()
{
    static const QHash<QString, bool> names = [] {
        QHash<QString, bool> n;
        for (const TableDef &t : schema::companyTables())
            for (const ColumnDef &c : t.columns) {
                const QString name = c.name.toLower();
                n.insert(name, n.value(name, true) && keepsMoney(c));
            }
        return n;
    }();
    return names;
}

} // namespace

bool moneycolumn::holdsMoney(const Field &field, const QStringList &tables)
{
    if (field.type() == FieldType::Money)
        return true;
    if (field.type() != FieldType::Decimal && field.type() != FieldType::Float)
        return false;
    for (const QString &table : tables)
        if (const ColumnDef *c = schema::findColumn(table, field.name()))
            return keepsMoney(*c);
    return moneyEverywhere().value(field.name().toLower(), false);
}

QString moneycolumn::shownFormat(const QString &ownFormat)
{
    return ownFormat.isEmpty() ? QString::fromUtf16(GridColumn::MoneyFormat) : ownFormat;
}
