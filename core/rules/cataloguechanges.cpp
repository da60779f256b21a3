/*
 * Keeps the subscriptions in one vector sorted by order and calls those of a catalogue on changed;
 * each subscribe takes the next id of a counter, which unsubscribe matches.
 */
#include "cataloguechanges.h"

#include <algorithm>

int CatalogueChanges::subscribe(Catalogue catalogue, int order, Listener listener)
{
    const Subscription added{++m_lastId, catalogue, order, std::move(listener)};
    // upper_bound puts the new entry after every one of equal order: with orders 1, 2, 2, 5 a new
    // 2 goes in at index 3.
    const auto at = std::upper_bound(
        m_subscriptions.begin(), m_subscriptions.end(), added,
        [](const Subscription &a, const Subscription &b) { return a.order < b.order; });
    m_subscriptions.insert(at, added);
    return added.id;
}

void CatalogueChanges::unsubscribe(int id)
{
    std::erase_if(m_subscriptions, [id](const Subscription &s) { return s.id == id; });
}

void CatalogueChanges::changed(Catalogue catalogue)
{
    // A listener may close its window and unsubscribe: walk a copy.
    const std::vector<Subscription> now = m_subscriptions;
    // An entry of the copy is called only while its id is still in the live list, so one
    // unsubscribed by an earlier listener is skipped.
    for (const Subscription &s : now)
        if (s.catalogue == catalogue &&
            std::any_of(m_subscriptions.begin(), m_subscriptions.end(),
                        [&s](const Subscription &live) { return live.id == s.id; }))
            s.listener();
}
