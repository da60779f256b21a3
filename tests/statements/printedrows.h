#pragma once

#include "decimal.h"
#include "report.h"

#include <QList>
#include <QStringList>

// The rows of a band as a report prints them now: each its cells, by column.
inline QList<QList<PreparedCell>> printedRows(const Report &report, BandKind band)
{
    QList<QList<PreparedCell>> rows;
    for (const PreparedPage &page : report.prepare().pages)
        for (const PreparedRow &row : page.rows)
            if (row.band == band)
                rows << row.cells;
    return rows;
}

inline QStringList cellTexts(const QList<PreparedCell> &cells)
{
    QStringList out;
    for (const PreparedCell &cell : cells)
        out << cell.text;
    return out;
}

// The amounts a row prints in columns `from` to before `to`.
inline Decimal printedSum(const QList<PreparedCell> &cells, int from, int to)
{
    Decimal sum;
    for (const PreparedCell &cell : cells)
        if (cell.column >= from && cell.column < to && cell.number.isValid())
            sum += cell.number.value<Decimal>();
    return sum;
}
