/*
 * Turns column descriptions into table fields and footer formats: each table field receives its
 * column's figure, and both its cells and its footer take their format from that figure.
 */
#include "gridcolumn.h"

#include "dataset.h"
#include "field.h"
#include "figureformat.h"

void addTableFields(DataSet &table, const QList<TableColumn> &columns)
{
    for (const TableColumn &c : columns) {
        c.column.describe(*table.addDataField(c.column.field, c.type, c.size));
    }
}

QString GridColumn::footerFormat() const
{
    switch (footer) {
    case Footer::Sum:
        // A sum of figures of no declared kind shows as its field shows them.
        return kind == Figure::None ? QString() : footerLabel + figureformat::patternOf(kind);
    // A count of rows uses the count pattern whatever the column's own kind.
    case Footer::Count:
        return footerLabel + figureformat::patternOf(Figure::Count);
    case Footer::None:
    case Footer::Text:
        break;
    }
    return {};
}

void GridColumn::describe(Field &field) const
{
    field.setFigure(kind);
}
