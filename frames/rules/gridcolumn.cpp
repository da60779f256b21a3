#include "gridcolumn.h"

#include "dataset.h"
#include "displayformat.h"
#include "field.h"

void addTableFields(DataSet &table, const QList<TableColumn> &columns)
{
    for (const TableColumn &c : columns) {
        Field *field = table.addDataField(c.column.field, c.type, c.size);
        if (!c.column.format.isEmpty())
            field->setDisplayFormat(c.column.cellFormat());
    }
}

QString GridColumn::cellFormat() const
{
    QStringList sections = format.split(u';');
    for (QString &section : sections)
        section.remove(0, displayformat::labelOf(section).size());
    return sections.join(u';');
}
