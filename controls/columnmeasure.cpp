#include "columnmeasure.h"

#include "datasetmodel.h"
#include "digitview.h"
#include "fieldvalue.h"
#include "grid.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace
{

// A figure as a cell shows it: digits with separators and places, a sign, a currency or a
// percent sign; codes and dates are no figures.
bool isFigure(const QString &text)
{
    static const QRegularExpression figure(
        QStringLiteral("^[-+]?[¥￥$]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?%?$"));
    return figure.match(text.trimmed()).hasMatch();
}

} // namespace

int ColumnMeasure::width(int c, bool figuresOnly, Rows rows) const
{
    TQLColumn *column = m_grid.Columns().GetColumn(c);
    const bool ledger = m_grid.OptionsEx().testFlag(dgCurrencyView) && m_grid.IsMoneyColumn(c);
    const QAbstractItemModel *model = m_grid.model();
    int width = 0;
    const int last = qMin(rows.last, model->rowCount() - 1);
    // The cells are drawn in their column's font.
    const QFontMetrics cells(column->Font());
    for (int r = qMax(0, rows.first); r <= last; ++r) {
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

int ColumnMeasure::digitsWidth(const QVariant &value) const
{
    return value.isValid() ? boxes(digitview::Digits(fieldvalue::toDecimal(value))) : 0;
}

int ColumnMeasure::boxes(const QString &digits) const
{
    return int(digits.size()) * m_grid.CurrencyView().DigitWidth();
}
