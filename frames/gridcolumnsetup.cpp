#include "gridcolumnsetup.h"

#include "dataset.h"
#include "field.h"
#include "grid.h"

#include <QPointer>

namespace
{

// Whether the field's format changed.
bool showIn(Field &field, const QString &format)
{
    if (field.displayFormat() == format)
        return false;
    field.setDisplayFormat(format);
    return true;
}

// The cells show in the column's format from the time the grid's rows are read; the fields of
// a query exist only then. A column that says what its figures are shows them as that kind
// shows, in the cells and in the sum under them, unless it gives a format of its own. A sum adds
// its figures as the column shows them, also a sum of another field, so that the column adds up by
// hand to its footer on the first run as on every other: a format given after the rows were first
// summed sums them again.
void formatCells(TQLCustomDBGrid &grid, const GridColumn &c)
{
    DataSet *rows = grid.GetDataSet();
    if (!rows)
        return;
    const auto apply = [grid = QPointer(&grid), c](DataSet &d) {
        Field *f = d.findField(c.field);
        if (!f)
            return;
        bool changed = false;
        if (c.kind != Figure::None) {
            f->setFigure(c.kind);
            changed = showIn(*f, c.shownFormat());
        } else if (!c.format.isEmpty()) {
            changed = showIn(*f, c.cellFormat());
        } else if (f->displayFormat().isEmpty()) {
            // A stored column of a table shows as the schema declares it.
            changed = showIn(*f, GridColumn::formatOf(f->figure()));
        }
        if (c.footer != GridColumn::Footer::Sum || !grid)
            return;
        if (Field *summed = c.sumField.isEmpty() ? nullptr : d.findField(c.sumField);
            summed && summed->displayFormat().isEmpty() && !f->displayFormat().isEmpty())
            changed = showIn(*summed, f->displayFormat()) || changed;
        if (changed)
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
    // A sum shows in the cells' format unless it has its own, also before any row is read; a
    // sum of another field adds that field's figures as the cells show theirs.
    if (!c.footerFormat.isEmpty())
        footer->SetDisplayFormat(c.footerFormat);
    else if (c.footer == GridColumn::Footer::Sum && !c.sumFormat().isEmpty())
        footer->SetDisplayFormat(c.sumFormat());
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
