#pragma once

#include "decimal.h"
#include "figure.h"

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

class RemoteConnection;

// Figures of a saved document that hold more decimal places than their column keeps: written
// beside the program (SQLite keeps what it is given), they reach the window cut to the column's
// places, and a save that writes the row again would store the cut figure. Such a save is not
// made without the operator's word.
namespace storedplaces
{

struct CutFigure {
    qint64 row = 0; // the row's key
    QString column;
    QString stored; // as the database holds it
    Decimal kept;   // what a save would store
    Figure figure = Figure::None;

    // What the operator calls the figure: "数量", "单价"...
    QString word() const;
};

// The figures of `columns` in the rows of `table` with `documentColumn` = `id` that hold more
// places than their columns keep; each row by its `rowKey`. The names are the program's own.
QList<CutFigure> cutFigures(RemoteConnection &connection, const QString &table,
                            const QString &documentColumn, int id, const QString &rowKey,
                            const QStringList &columns);

// The question before a save that would store `figures`, each described by the operator's words
// for its place ("第2行的数量").
QString question(const QStringList &described, const QList<CutFigure> &figures);

} // namespace storedplaces
