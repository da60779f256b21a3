#include "gridcolumnsetup.h"

#include "dataset.h"
#include "field.h"
#include "grid.h"

#include <QPointer>

namespace
{

// The cells show as the column's kind shows its figures from the time the grid's rows are read;
// the fields of a query exist only then. A sum adds its figures as the column shows them, also
// a sum of another field, so that the column adds up by hand to its footer on the first run as
// on every other: a kind given after the rows were first summed sums them again.
void describeCells(TQLCustomDBGrid &grid, const GridColumn &c)
{
    DataSet *rows = grid.GetDataSet();
    if (!rows || c.kind == Figure::None)
        return;
    const auto apply = [grid = QPointer(&grid), c](DataSet &d) {
        bool changed = false;
        for (const QString &name : {QString(c.field), QString(c.sumField)}) {
            Field *f = name.isEmpty() ? nullptr : d.findField(name);
            if (!f || f->figure() == c.kind)
                continue;
            f->setFigure(c.kind);
            changed = true;
        }
        if (changed && grid)
            grid->RecalcFooters();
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
    // A sum shows as its kind shows, also before any row is read; a sum of another field adds
    // that field's figures as the column's cells show theirs.
    if (const QString format = c.footerFormat(); !format.isEmpty())
        footer->SetDisplayFormat(format);
    describeCells(grid, c);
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
