#include "gridcolumn.h"

#include "dataset.h"
#include "field.h"

void addTableFields(DataSet &table, const QList<TableColumn> &columns)
{
    for (const TableColumn &c : columns) {
        Field *field = table.addDataField(c.column.field, c.type, c.size);
        if (!c.column.format.isEmpty())
            field->setDisplayFormat(c.column.format);
    }
}
