/*
 * Looks up result cells by column name and turns whole numbers that arrived in Decimal columns
 * into Decimal values, so every filled cell of such a column holds one type.
 */
#include "resultset.h"

#include "decimal.h"

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int row, const QString &column) const
{
    int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row].value(c);
}

void wholeNumbersAsDecimals(ResultSet &result)
{
    for (int c = 0; c < result.columns.size(); ++c) {
        if (result.columns[c].type != ColumnType::Decimal)
            continue;
        // Only qint64 cells change; NULL, double and Decimal cells keep what they hold.
        for (QVariantList &row : result.rows)
            if (row[c].metaType().id() == QMetaType::LongLong)
                row[c] = QVariant::fromValue(Decimal(row[c].toLongLong()));
    }
}
