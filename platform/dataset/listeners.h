#pragma once

#include <functional>
#include <memory>
#include <vector>

using ListenerId = int;

// The listeners of one event, called in the order they were added. A listener
// refuses the operation behind the event by throwing; the later ones then do not
// run and the exception reaches whoever started the operation.
template <typename... Args> class Listeners
{
public:
    using Handler = std::function<void(Args...)>;

    ListenerId add(Handler handler)
    {
        m_entries.push_back({++m_lastId, std::make_shared<Handler>(std::move(handler))});
        return m_lastId;
    }

    void remove(ListenerId id)
    {
        for (auto &entry : m_entries)
            if (entry.id == id)
                entry.handler.reset();
        if (m_firing == 0)
            compact();
    }

    void fire(Args... args)
    {
        if (!m_entries.empty())
            fireAll(args...);
    }

private:
    void fireAll(Args... args)
    {
        // Listeners added while firing wait for the next event; removed ones are
        // skipped at once and dropped when the outermost firing ends.
        FiringGuard guard(*this);
        const std::size_t count = m_entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Handler> handler = m_entries[i].handler;
            if (handler)
                (*handler)(args...);
        }
    }

    struct Entry {
        ListenerId id;
        std::shared_ptr<Handler> handler;
    };

    struct FiringGuard {
        explicit FiringGuard(Listeners &l) : list(l) { ++list.m_firing; }
        ~FiringGuard()
        {
            if (--list.m_firing == 0)
                list.compact();
        }
        Listeners &list;
    };

    void compact()
    {
        std::erase_if(m_entries, [](const Entry &e) { return !e.handler; });
    }

    std::vector<Entry> m_entries;
    ListenerId m_lastId = 0;
    int m_firing = 0;
};
