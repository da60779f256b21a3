#include "gridfit.h"

#include "datasetmodel.h"
#include "digitview.h"
#include "fieldvalue.h"
#include "grid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>

namespace
{

// Enough rows to know a column's texts; a longer list scrolls without slowing the fit.
constexpr int RowsMeasured = 500;
constexpr int Padding = 10;

// A figure as a cell shows it: digits with separators and places, a sign, a currency or a
// percent sign; codes and dates are no figures.
bool isFigure(const QString &text)
{
    static const QRegularExpression figure(
        QStringLiteral("^[-+]?[¥￥$]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?%?$"));
    return figure.match(text.trimmed()).hasMatch();
}

// How wide a column must be to show its cells and its footer whole: texts by the cell font,
// money in ledger boxes by the boxes its digits take.
class ColumnMeasure
{
public:
    explicit ColumnMeasure(TQLCustomDBGrid &grid) : m_grid(grid) {}

    // With `figuresOnly` the texts that are no figure, and footers without a number, are
    // left out.
    int width(int c, bool figuresOnly = false) const
    {
        TQLColumn *column = m_grid.Columns().GetColumn(c);
        const bool ledger = m_grid.OptionsEx().testFlag(dgCurrencyView) && m_grid.IsMoneyColumn(c);
        const QAbstractItemModel *model = m_grid.model();
        int width = 0;
        const int rows = qMin(model->rowCount(), RowsMeasured);
        // The cells are drawn in their column's font.
        const QFontMetrics cells(column->Font());
        for (int r = 0; r < rows; ++r) {
            const QModelIndex cell = model->index(r, c);
            const QString text = cell.data().toString();
            if (figuresOnly && !isFigure(text))
                continue;
            width = qMax(width, ledger ? digitsWidth(cell.data(DataSetModel::ValueRole))
                                       : cells.horizontalAdvance(text));
        }
        const QFontMetrics footer(column->Footer()->Font());
        for (int f = 0; f < m_grid.FooterRowCount(); ++f) {
            const QString text = m_grid.GetFooterText(f, column);
            const std::optional<Decimal> number = digitview::FooterNumber(text);
            if (figuresOnly && !number && !isFigure(text.section(u'：', -1)))
                continue;
            width = qMax(width, ledger && number ? boxes(digitview::Digits(number))
                                                 : footer.horizontalAdvance(text));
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

void WidenColumnsToFigures(TQLCustomDBGrid &grid)
{
    TQLDBGridColumns &columns = grid.Columns();
    if (!grid.model())
        return;
    const ColumnMeasure measure(grid);
    for (int c = 0; c < columns.Count() && c < grid.model()->columnCount(); ++c) {
        TQLColumn *column = columns.GetColumn(c);
        const int figures = measure.width(c, true);
        if (figures > 0 && column->Width() < figures + Padding)
            column->SetWidth(figures + Padding);
    }
}
