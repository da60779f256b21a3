#pragma once

#include <vector>

// Which stored rows a data set shows, in data-set order: all of them, or those
// that pass its master link and its filter. An index is a shown record's place,
// a position a row's place in the store.
class VisibleRows
{
public:
    void showAll(int storedCount);
    void showOnly(std::vector<int> ascendingPositions);
    bool showsAll() const { return m_all; }

    int count() const { return m_all ? m_storedCount : int(m_positions.size()); }
    int positionAt(int index) const { return m_all ? index : m_positions[std::size_t(index)]; }
    int indexOf(int position) const; // -1 when hidden

    // A row entered the store at `position` and is shown; answers its index.
    int rowInserted(int position);
    // The row at `position` left the store; answers the index it had, or -1.
    int rowRemoved(int position);
    // The stored row at `position` is no longer shown; answers the index it had.
    int hide(int position);

private:
    bool m_all = true;
    int m_storedCount = 0;
    std::vector<int> m_positions;
};
