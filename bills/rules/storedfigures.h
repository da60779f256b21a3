#pragma once

#include "decimal.h"
#include "figure.h"

#include <QList>
#include <QString>
#include <QStringList>

class RemoteConnection;

// The figures of a saved document's rows as the database holds them, every place kept. A save
// that writes the rows anew whole would store some of them as another value although the
// operator changed none: one written beside the program with more places than its column keeps
// (SQLite keeps what it is given; the window shows it cut to the column's places), or one the
// save itself rounds (a transfer moves whole pieces). Such a save is not made without the
// operator's word.
namespace storedfigures
{

struct StoredFigure {
    qint64 row = 0; // the row's key
    QString column;
    QString stored; // as the database holds it
    Decimal exact;
    int scale = 0; // the places the column keeps
    Figure figure = Figure::None;

    // What the window shows of it: the figure cut to the column's places.
    Decimal shown() const { return exact.rounded(scale); }
    // What the operator calls the figure: "数量", "单价"...
    QString word() const;
};

// The figures of `columns` in the rows of `table` with `documentColumn` = `id`, each row by its
// `rowKey`; a figure that is no number is left to the check of unreadable figures. The names
// are the program's own.
QList<StoredFigure> of(RemoteConnection &connection, const QString &table,
                       const QString &documentColumn, int id, const QString &rowKey,
                       const QStringList &columns);

// A figure the save would store as `written`, described by the operator's words for its place
// ("第2行的数量").
struct Change {
    QString place;
    QString stored;
    Decimal written;
};
// The question before a save that would store `changes`.
QString question(const QList<Change> &changes);

} // namespace storedfigures
