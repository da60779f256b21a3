#include "gridfit.h"

#include "columnmeasure.h"
#include "datasetmodel.h"
#include "grid.h"

#include <QFontMetrics>

void FitColumnsToContents(TQLCustomDBGrid &grid, int maxWidth)
{
    TQLDBGridColumns &columns = grid.Columns();
    if (!grid.model() || columns.Count() == 0)
        return;
    const QFontMetrics titles(grid.TitleFont());
    const ColumnMeasure measure(grid);
    QList<int> widths;
    int total = 0;
    int shown = 0;
    for (int c = 0; c < columns.Count(); ++c) {
        TQLColumn *column = columns.GetColumn(c);
        // The texts of the first rows set the width, up to the limit; a figure, day or code of
        // any row, however far down, shows whole past both.
        const ColumnMeasure::Widths texts =
            measure.widths(c, ColumnMeasure::FirstRows, ColumnMeasure::AllRows);
        int width = qMax(titles.horizontalAdvance(column->TitleCaption()), texts.texts) +
                    ColumnMeasure::Padding;
        if (maxWidth > 0)
            width = qMin(width, maxWidth);
        widths << qMax(width, texts.unbroken + ColumnMeasure::Padding);
        if (column->Showing()) {
            total += widths.last();
            ++shown;
        }
    }
    const bool spreads = grid.OptionsEx().testFlag(dgAutoWidth);
    const int spare =
        shown > 0 && !spreads ? qMax(0, grid.viewport()->width() - total - 2) / shown : 0;
    for (int c = 0; c < columns.Count(); ++c)
        columns.GetColumn(c)->SetWidth(widths[c] + spare);
}

void KeepColumnsFitted(TQLCustomDBGrid &grid, int maxWidth)
{
    if (auto *rows = qobject_cast<DataSetModel *>(grid.model()))
        // Once the grid has taken the new rows in, its footer totals among them.
        QObject::connect(
            rows, &DataSetModel::dataSetReset, &grid,
            [&grid, maxWidth] { FitColumnsToContents(grid, maxWidth); }, Qt::QueuedConnection);
    FitColumnsToContents(grid, maxWidth);
}
