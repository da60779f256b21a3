#include "gridfit.h"

#include "datasetmodel.h"
#include "digitview.h"
#include "fieldvalue.h"
#include "grid.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace
{

// Enough rows to know a column's texts; a longer list scrolls without slowing the fit.
constexpr int RowsMeasured = 500;
constexpr int Padding = 10;

// How wide a column must be to show its cells and its footer whole: texts by the cell font,
// money in ledger boxes by the boxes its digits take.
class ColumnMeasure
{
public:
    explicit ColumnMeasure(TQLCustomDBGrid &grid)
        : m_grid(grid), m_cells(grid.font()), m_footer(grid.FooterFont())
    {
    }

    int width(int c) const
    {
        TQLColumn *column = m_grid.Columns().GetColumn(c);
        const bool ledger = m_grid.OptionsEx().testFlag(dgCurrencyView) && m_grid.IsMoneyColumn(c);
        const QAbstractItemModel *model = m_grid.model();
        int width = 0;
        const int rows = qMin(model->rowCount(), RowsMeasured);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex cell = model->index(r, c);
            width = qMax(width, ledger ? digitsWidth(cell.data(DataSetModel::ValueRole))
                                       : m_cells.horizontalAdvance(cell.data().toString()));
        }
        for (int f = 0; f < m_grid.FooterRowCount(); ++f) {
            const QString text = m_grid.GetFooterText(f, column);
            const std::optional<Decimal> number = digitview::FooterNumber(text);
            width = qMax(width, ledger && number ? boxes(digitview::Digits(number))
                                                 : m_footer.horizontalAdvance(text));
        }
        return width;
    }

private:
    int digitsWidth(const QVariant &value) const
    {
        return value.isValid() ? boxes(digitview::Digits(fieldvalue::toDecimal(value))) : 0;
    }
    int boxes(const QString &digits) const
    {
        return int(digits.size()) * m_grid.CurrencyView().DigitWidth();
    }

    TQLCustomDBGrid &m_grid;
    QFontMetrics m_cells;
    QFontMetrics m_footer;
};

} // namespace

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
        widths << qMax(titles.horizontalAdvance(column->TitleCaption()), measure.width(c)) +
                      Padding;
        if (maxWidth > 0)
            widths.last() = qMin(widths.last(), maxWidth);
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
