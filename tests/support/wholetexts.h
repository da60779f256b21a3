#pragma once

#include "grid.h"

#include <QFontMetrics>
#include <QString>

// The first text of `grid`'s shown columns, caption or cell, that its column cuts; empty when
// every one shows whole. Money drawn in ledger boxes is not text and is left out.
inline QString firstCutText(const TQLCustomDBGrid &grid)
{
    const QFontMetrics cells(grid.font());
    const QFontMetrics titles(grid.TitleFont());
    const QAbstractItemModel *model = grid.model();
    for (int c = 0; c < grid.Columns().Count(); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const int width = grid.columnWidth(c);
        const QString caption = grid.Columns().GetColumn(c)->TitleCaption();
        if (titles.horizontalAdvance(caption) >= width)
            return caption;
        if (grid.OptionsEx().testFlag(dgCurrencyView) && grid.IsMoneyColumn(c))
            continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (cells.horizontalAdvance(text) >= width)
                return text;
        }
    }
    return {};
}
