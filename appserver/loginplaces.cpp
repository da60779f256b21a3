/*
 * Tracks the clients logging in by arrival number in three views under one mutex: the overall
 * arrival order, each key's place, and each address's arrivals. admit lets at most one client go
 * before inserting, and leaveHeld removes a key from all three views so they stay in step.
 */
#include "loginplaces.h"

LoginPlaces::Key LoginPlaces::oldestOf(const QString &address) const
{
    const auto it = m_byAddress.constFind(address);
    return it == m_byAddress.cend() || it->isEmpty() ? Key{} : it->first();
}

LoginPlaces::Key LoginPlaces::admit(Key key, const QString &address, const LetGo &letGo)
{
    QMutexLocker lock(&m_mutex);
    Key givesWay = {};
    // The address's share is checked first, so a crowded address loses its own oldest client
    // rather than another address's.
    if (m_byAddress.value(address).size() >= m_settings.perAddress)
        givesWay = oldestOf(address);
    else if (m_order.size() >= m_settings.places)
        givesWay = m_order.first();
    if (givesWay) {
        leaveHeld(givesWay);
        if (letGo)
            letGo(givesWay);
    }
    const quint64 arrival = m_next++;
    m_order.insert(arrival, key);
    m_places.insert(key, {arrival, address});
    m_byAddress[address].insert(arrival, key);
    return givesWay;
}

void LoginPlaces::leave(Key key)
{
    QMutexLocker lock(&m_mutex);
    leaveHeld(key);
}

qint64 LoginPlaces::taken() const
{
    QMutexLocker lock(&m_mutex);
    return m_order.size();
}

void LoginPlaces::leaveHeld(Key key)
{
    const auto it = m_places.constFind(key);
    if (it == m_places.cend())
        return;
    m_order.remove(it->arrival);
    auto own = m_byAddress.find(it->address);
    own->remove(it->arrival);
    if (own->isEmpty())
        m_byAddress.erase(own);
    m_places.erase(it);
}
