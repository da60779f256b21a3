/*
 * Collects each stored row's position under its key text in a hash, clearing and refilling it on
 * every build; positions go in rising order, so each list stays ascending.
 */
#include "keyindex.h"

void KeyIndex::build(int storedCount, const std::function<QString(int)> &keyOf)
{
    m_rows.clear();
    for (int position = 0; position < storedCount; ++position)
        m_rows[keyOf(position)].push_back(position);
}

const std::vector<int> *KeyIndex::positions(const QString &key) const
{
    auto it = m_rows.constFind(key);
    return it == m_rows.constEnd() ? nullptr : &*it;
}
