/*
 * Holds the shown rows either as all stored rows, needing only a count, or as an ascending vector
 * of stored positions. The vector is built only when a filter applies or a row is hidden. Inserts
 * and removals in the store shift every later position by one, so the indexes stay in step with
 * the store.
 */
#include "visiblerows.h"

#include <algorithm>

void VisibleRows::showAll(int storedCount)
{
    m_all = true;
    m_storedCount = storedCount;
    std::vector<int>().swap(m_positions);
}

void VisibleRows::showOnly(std::vector<int> ascendingPositions)
{
    m_all = false;
    m_positions = std::move(ascendingPositions);
}

int VisibleRows::indexOf(int position) const
{
    if (m_all)
        return position >= 0 && position < m_storedCount ? position : -1;
    auto it = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    return it != m_positions.end() && *it == position ? int(it - m_positions.begin()) : -1;
}

int VisibleRows::rowInserted(int position)
{
    if (m_all) {
        ++m_storedCount;
        return position;
    }
    auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    // Later positions move up by one. For example, shown [2,5] with an insert at 3 becomes [2,3,6]
    // and answers index 1.
    for (auto it = at; it != m_positions.end(); ++it)
        ++*it;
    return int(m_positions.insert(at, position) - m_positions.begin());
}

int VisibleRows::rowRemoved(int position)
{
    if (m_all) {
        --m_storedCount;
        return position;
    }
    auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    int index = -1;
    if (at != m_positions.end() && *at == position) {
        index = int(at - m_positions.begin());
        at = m_positions.erase(at);
    }
    // Later positions move down even when the removed row was hidden.
    for (auto it = at; it != m_positions.end(); ++it)
        --*it;
    return index;
}

int VisibleRows::hide(int position)
{
    const int index = indexOf(position);
    if (index < 0)
        return -1;
    if (m_all) {
        // Hiding while all rows are shown first lists every position: with 4 stored rows, hiding 2
        // leaves [0,1,3].
        m_positions.resize(std::size_t(m_storedCount));
        for (int i = 0; i < m_storedCount; ++i)
            m_positions[std::size_t(i)] = i;
        m_all = false;
    }
    m_positions.erase(m_positions.begin() + index);
    return index;
}
