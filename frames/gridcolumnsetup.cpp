#include "gridcolumnsetup.h"

#include "dataset.h"
#include "field.h"
#include "grid.h"

namespace
{

// The cells show in the column's format from the time the grid's rows are read; the fields of
// a query exist only then.
void formatCells(TQLCustomDBGrid &grid, const GridColumn &c)
{
    DataSet *rows = grid.GetDataSet();
    if (!rows || c.format.isEmpty())
        return;
    const auto apply = [field = QString(c.field), format = c.cellFormat()](DataSet &d) {
        if (Field *f = d.findField(field))
            f->setDisplayFormat(format);
    };
    rows->events().afterOpen.add(apply);
    if (rows->active())
        apply(*rows);
}

} // namespace

TQLColumn *addGridColumn(TQLCustomDBGrid &grid, const GridColumn &c)
{
    TQLColumn *column = grid.Columns().Add(c.field, c.caption, c.width);
    if (c.readOnly)
        column->SetReadOnly(true);
    TQLColumnFooter *footer = column->Footer();
    switch (c.footer) {
    case GridColumn::Footer::None:
        break;
    case GridColumn::Footer::Sum:
        if (!c.sumField.isEmpty())
            footer->SetFieldName(c.sumField);
        footer->SetValueType(fvtSum);
        break;
    case GridColumn::Footer::Count:
        footer->SetValueType(fvtCount);
        break;
    case GridColumn::Footer::Text:
        footer->SetValueType(fvtStaticText);
        footer->SetValue(c.footerText);
        break;
    }
    // A sum of the column's own field shows in the cells' format unless it has its own, also
    // before any row is read; a sum of another field shows in that field's.
    if (!c.footerFormat.isEmpty())
        footer->SetDisplayFormat(c.footerFormat);
    else if (c.footer == GridColumn::Footer::Sum && c.sumField.isEmpty() && !c.format.isEmpty())
        footer->SetDisplayFormat(c.format);
    formatCells(grid, c);
    return column;
}

void addGridColumns(TQLCustomDBGrid &grid, const QList<GridColumn> &columns)
{
    for (const GridColumn &c : columns)
        addGridColumn(grid, c);
}

void addTableColumns(TQLCustomDBGrid &grid, const QList<TableColumn> &columns)
{
    for (const TableColumn &c : columns)
        if (!c.column.caption.isEmpty())
            addGridColumn(grid, c.column);
}

TQLDBGrid *addLinesGrid(DataSet &lines, const QList<GridColumn> &columns)
{
    auto *grid = new TQLDBGrid;
    grid->setProperty("Tag", 1);
    grid->SetDataSet(&lines);
    addGridColumns(*grid, columns);
    grid->SetFooterRowCount(1);
    grid->SetOptionsEx(grid->OptionsEx() | dgEnterToTab | dgAutoWidth);
    return grid;
}
