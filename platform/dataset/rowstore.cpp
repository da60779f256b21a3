/*
 * Keeps one Column per data field and a parallel vector of row identities. The identities are
 * drawn from a counter that reset does not restart, so ids are not reused across clears. Every
 * change keeps the columns and ids in step and marks the position hash stale. positionOf uses
 * binary search while the ids are ascending and rebuilds the hash lazily otherwise.
 */
#include "rowstore.h"

#include <algorithm>

void RowStore::reset(std::vector<std::unique_ptr<Column>> columns)
{
    m_columns = std::move(columns);
    // Swapping with an empty vector also frees the capacity, which clear alone would keep.
    std::vector<quint32>().swap(m_ids);
    m_idsAscending = true;
    m_positionsValid = false;
    m_positions.clear();
}

void RowStore::clear()
{
    reset({});
}

void RowStore::insertRow(int position)
{
    for (auto &c : m_columns)
        c->insertNulls(position, 1);
    // Appending at the end keeps the ids ascending; any other position breaks that until the next
    // reset, even after later removals.
    if (position != rowCount())
        m_idsAscending = false;
    m_ids.insert(m_ids.begin() + position, m_nextId++);
    m_positionsValid = false;
}

void RowStore::appendRows(int count)
{
    const int at = rowCount();
    for (auto &c : m_columns)
        c->insertNulls(at, count);
    for (int i = 0; i < count; ++i)
        m_ids.push_back(m_nextId++);
    m_positionsValid = false;
}

void RowStore::removeRow(int position)
{
    for (auto &c : m_columns)
        c->removeAt(position);
    m_ids.erase(m_ids.begin() + position);
    m_positionsValid = false;
}

void RowStore::squeeze()
{
    for (auto &c : m_columns)
        c->squeeze();
    m_ids.shrink_to_fit();
}

int RowStore::positionOf(quint32 id) const
{
    if (m_idsAscending) {
        auto it = std::lower_bound(m_ids.begin(), m_ids.end(), id);
        return it != m_ids.end() && *it == id ? int(it - m_ids.begin()) : -1;
    }
    if (!m_positionsValid) {
        m_positions.clear();
        m_positions.reserve(qsizetype(m_ids.size()));
        for (std::size_t i = 0; i < m_ids.size(); ++i)
            m_positions.insert(m_ids[i], int(i));
        m_positionsValid = true;
    }
    return m_positions.value(id, -1);
}

std::size_t RowStore::bytes() const
{
    std::size_t total = sizeof(*this) + m_ids.capacity() * sizeof(quint32);
    for (const auto &c : m_columns)
        total += c->bytes();
    // The hash is counted only while it is valid.
    if (m_positionsValid)
        total += std::size_t(m_positions.capacity()) * (sizeof(quint32) + sizeof(int) + 8);
    return total;
}
