#pragma once

#include "grid.h"
#include "gridparts.h"

#include <QRegularExpression>
#include <QStringList>

// The figures `grid` shows cut ("-3,707,833…") in the widths its columns have now: in its cells
// (every row it holds) and in its footer, as the grid draws them. Columns of ledger digit
// boxes draw every digit in a box of its own and are left out.
inline QStringList cutFigures(TQLCustomDBGrid &grid)
{
    static const QRegularExpression figure(
        QStringLiteral("^[-+]?[¥￥$]?(\\d{1,3}(,\\d{3})+|\\d+)(\\.\\d+)?%?$"));
    const auto isFigure = [](const QString &text) {
        return figure.match(text.trimmed()).hasMatch() ||
               figure.match(text.section(u'：', -1).trimmed()).hasMatch();
    };
    QStringList cut;
    const QAbstractItemModel *model = grid.model();
    for (int c = 0; model && c < grid.Columns().Count() && c < model->columnCount(); ++c) {
        TQLColumn *column = grid.Columns().GetColumn(c);
        if (grid.isColumnHidden(c) ||
            (grid.OptionsEx().testFlag(dgCurrencyView) && grid.IsMoneyColumn(c)))
            continue;
        const int width = grid.columnWidth(c) - 1;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (isFigure(text) && gridparts::FittedText(column->Font(), text, width) != text)
                cut << text;
        }
        for (int f = 0; f < grid.FooterRowCount(); ++f) {
            const QString text = grid.GetFooterText(f, column);
            if (isFigure(text) &&
                gridparts::FittedText(column->Footer()->Font(), text, width) != text)
                cut << text;
        }
    }
    return cut;
}
