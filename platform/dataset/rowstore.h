#pragma once

#include "column.h"

#include <QHash>
#include <memory>
#include <vector>

// The rows of a data set in data-set order, one Column per data field, and for
// every row an identity that outlives inserts and deletes around it (bookmarks).
class RowStore
{
public:
    void reset(std::vector<std::unique_ptr<Column>> columns);
    void clear();

    int rowCount() const { return int(m_ids.size()); }
    int columnCount() const { return int(m_columns.size()); }
    Column &column(int index) { return *m_columns[std::size_t(index)]; }
    const Column &column(int index) const { return *m_columns[std::size_t(index)]; }

    void insertRow(int position); // every value null, a new identity
    void appendRows(int count);
    void removeRow(int position);
    void squeeze();

    quint32 idAt(int position) const { return m_ids[std::size_t(position)]; }
    int positionOf(quint32 id) const; // -1 when the row is gone

    std::size_t bytes() const;

private:
    std::vector<std::unique_ptr<Column>> m_columns;
    std::vector<quint32> m_ids;
    quint32 m_nextId = 1;
    // Ids stay ascending while rows are only appended and removed; an insert in
    // the middle breaks that and the positions are then found through a hash.
    bool m_idsAscending = true;
    mutable QHash<quint32, int> m_positions;
    mutable bool m_positionsValid = false;
};
