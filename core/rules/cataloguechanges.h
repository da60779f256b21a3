#pragma once

#include <functional>
#include <vector>

// Tells the open windows that a catalogue they show has changed, so that they read their
// lists again: the bill windows their specification lists when the materials window goes
// away, the labour-contract and materials windows their unit lists when the units window
// does, the bill windows their repair and loading teams when the labour-contract window does.
// A window subscribes while it is open and unsubscribes when it is destroyed. The data module
// holds the one list of a session, which every window reaches through its data module.
class CatalogueChanges
{
public:
    enum class Catalogue { Specifications, Units, LabourContracts };

    using Listener = std::function<void()>;

    // Listeners of one catalogue are told in ascending `order`, then in subscription order.
    int subscribe(Catalogue catalogue, int order, Listener listener);
    void unsubscribe(int id);
    void changed(Catalogue catalogue);

private:
    struct Subscription {
        int id;
        Catalogue catalogue;
        int order;
        Listener listener;
    };

    std::vector<Subscription> m_subscriptions;
    int m_lastId = 0;
};
