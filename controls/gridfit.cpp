#include "gridfit.h"

#include "grid.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace
{

// Enough rows to know a column's texts; a longer list scrolls without slowing the fit.
constexpr int RowsMeasured = 500;
constexpr int Padding = 10;

} // namespace

void FitColumnsToContents(TQLCustomDBGrid &grid)
{
    QAbstractItemModel *model = grid.model();
    TQLDBGridColumns &columns = grid.Columns();
    if (!model || columns.Count() == 0)
        return;
    const QFontMetrics cells(grid.font());
    const QFontMetrics titles(grid.TitleFont());
    const int rows = qMin(model->rowCount(), RowsMeasured);
    QList<int> widths;
    int total = 0;
    int shown = 0;
    for (int c = 0; c < columns.Count(); ++c) {
        TQLColumn *column = columns.GetColumn(c);
        int width = titles.horizontalAdvance(column->TitleCaption());
        for (int r = 0; r < rows; ++r)
            width =
                qMax(width,
                     cells.horizontalAdvance(model->index(r, c).data(Qt::DisplayRole).toString()));
        widths << width + Padding;
        if (column->Showing()) {
            total += widths.last();
            ++shown;
        }
    }
    const int spare = shown > 0 ? qMax(0, grid.viewport()->width() - total - 2) / shown : 0;
    for (int c = 0; c < columns.Count(); ++c)
        columns.GetColumn(c)->SetWidth(widths[c] + spare);
}
