#pragma once

#include <QHash>
#include <QList>
#include <QVariant>
#include <QtGlobal>

class DataSet;

// What the operator entered on the rows of a grid (figures typed, ticks), by each row's key,
// taken before the grid is read again and put back on the rows it still lists: a row whose key
// is gone (its catalogue row deleted meanwhile) goes with what was entered on it, the others
// keep it.
class KeptEntries
{
public:
    KeptEntries(DataSet &rows, const char *key, const QList<const char *> &fields);

    // Onto the rows of `rows`, read again, whose key was listed before; the current row is the
    // first afterwards.
    void putBack(DataSet &rows) const;

private:
    const char *m_key;
    QList<const char *> m_fields;
    QHash<qint64, QVariantList> m_entered;
};
