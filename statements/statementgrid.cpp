#include "statementgrid.h"

#include "grid.h"

#include <algorithm>

namespace
{

constexpr int MaxColumnWidth = 110; // pixels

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
            TQLColumn *column = grid->Columns().Add(c.field, c.caption, c.width);
            // Columns sized for texts of 30 or 40 bytes would push the amounts out of sight.
            column->SetWidth(std::min(column->Width(), MaxColumnWidth));
            for (const GridFooter &footer : footers) {
                if (footer.column != c.field)
                    continue;
                if (footer.sumField.isEmpty()) {
                    column->Footer()->SetValueType(fvtCount);
                    continue;
                }
                column->Footer()->SetFieldName(footer.sumField);
                column->Footer()->SetValueType(fvtSum);
            }
        }
    }
    grid->SetFooterRowCount(footers.isEmpty() ? 0 : 1);
    grid->Loaded();
    if (banded)
        grid->SetBands(shown);
    return grid;
}
