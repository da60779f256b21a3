#include "statementgrid.h"

#include "dataset.h"
#include "field.h"
#include "figureformat.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridfit.h"

namespace
{

// Dates, periods such as "12/03/15 - 12/05/31" and amounts stay well inside it; a long free
// text is cut there, so that it does not push the amounts out of sight.
constexpr int MaxColumnWidth = 180; // pixels

} // namespace

TQLDBGrid *statementGrid(DataSet &table, const QList<GridBand> &bands,
                         const QList<GridFooter> &footers, bool banded)
{
    auto *grid = new TQLDBGrid;
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() | dgRowSelect);
    grid->SetOptionsEx(grid->OptionsEx() | dgAutoWidth);
    grid->BeginLoading();
    grid->SetDataSet(&table);
    QList<TQLBand> shown;
    for (const GridBand &band : bands) {
        shown.append({band.caption, int(band.columns.size())});
        for (const GridColumn &c : band.columns) {
            TQLColumn *column = addGridColumn(*grid, c);
            for (const GridFooter &footer : footers) {
                if (footer.column != c.field)
                    continue;
                if (footer.sumField.isEmpty()) {
                    column->Footer()->SetDisplayFormat(footer.label +
                                                       figureformat::patternOf(Figure::Count));
                    column->Footer()->SetValueType(fvtCount);
                    continue;
                }
                // A sum shows as the field it sums shows its figures.
                const Field *summed = table.findField(footer.sumField);
                if (!footer.label.isEmpty() && summed && summed->figure() != Figure::None)
                    column->Footer()->SetDisplayFormat(footer.label +
                                                       figureformat::patternOf(summed->figure()));
                column->Footer()->SetFieldName(footer.sumField);
                column->Footer()->SetValueType(fvtSum);
            }
        }
    }
    grid->SetFooterRowCount(footers.isEmpty() ? 0 : 1);
    grid->Loaded();
    if (banded)
        grid->SetBands(shown);
    // Each statement's rows size the columns: a column sized for its field's 30 or 40 bytes
    // would be too wide, one of a fixed width would cut a date range.
    KeepColumnsFitted(*grid, MaxColumnWidth);
    return grid;
}
