#include "clientwatch.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

thread_local int watchedSocket = -1;
std::atomic<bool> serverStopping{false};

constexpr short Hangup = POLLRDHUP | POLLHUP | POLLERR;
// How often the watcher looks at the statements that run. Most end well within it
// and cost it nothing: it is neither woken for them nor polls their sockets.
constexpr qint64 TickMs = 100;

// One thread for the whole server waits on the sockets of the clients whose
// statements run, and cancels a statement when its client hangs up.
class Watcher
{
public:
    static Watcher &instance()
    {
        static Watcher watcher;
        return watcher;
    }

    quint64 add(int descriptor, std::function<void()> cancel, QDeadlineTimer deadline)
    {
        std::lock_guard lock(m_mutex);
        const quint64 id = ++m_lastId;
        m_entries.emplace(id, Entry{descriptor, std::move(cancel), deadline});
        if (m_sleeping) {
            m_sleeping = false;
            wake();
        }
        return id;
    }

    // Once this returns, the entry's cancel is not running and never runs.
    void remove(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        m_entries.erase(id);
    }

    void cancelAll()
    {
        std::lock_guard lock(m_mutex);
        for (auto &[id, entry] : m_entries)
            fire(entry);
    }

private:
    struct Entry {
        int descriptor; // -1: the deadline alone
        std::function<void()> cancel;
        QDeadlineTimer deadline;
        bool fired = false;
    };

    Watcher() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_thread([this] { run(); }) {}

    ~Watcher()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
            wake();
        }
        m_thread.join();
        ::close(m_wake);
    }

    void wake() const
    {
        const quint64 one = 1;
        [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof one);
    }

    static void fire(Entry &entry)
    {
        if (entry.fired)
            return;
        entry.fired = true;
        entry.cancel();
    }

    void run()
    {
        std::vector<pollfd> fds;
        std::vector<quint64> ids;
        for (;;) {
            QDeadlineTimer next(QDeadlineTimer::Forever);
            {
                std::lock_guard lock(m_mutex);
                if (m_quit)
                    return;
                fds.assign(1, pollfd{m_wake, POLLIN, 0});
                ids.assign(1, 0);
                for (auto &[id, entry] : m_entries) {
                    if (!entry.fired && entry.deadline.hasExpired())
                        fire(entry);
                    if (entry.fired)
                        continue;
                    next = std::min(next, entry.deadline);
                    // Only a hang-up counts: a client's next request waiting to be
                    // read is no reason to wake. (poll() passes over -1.)
                    fds.push_back(pollfd{entry.descriptor, POLLRDHUP, 0});
                    ids.push_back(id);
                }
                m_sleeping = m_entries.empty();
                if (!m_sleeping)
                    next = std::min(next, QDeadlineTimer(TickMs));
            }
            const qint64 waitMs = next.isForever() ? -1 : std::max<qint64>(1, next.remainingTime());
            if (::poll(fds.data(), fds.size(), int(std::min<qint64>(waitMs, INT_MAX))) <= 0)
                continue;
            if (fds[0].revents) {
                quint64 count = 0;
                [[maybe_unused]] auto read = ::read(m_wake, &count, sizeof count);
            }
            std::lock_guard lock(m_mutex);
            for (size_t i = 1; i < fds.size(); ++i) {
                auto it = m_entries.find(ids[i]);
                // An entry removed meanwhile may have had its socket closed and reused.
                if ((fds[i].revents & Hangup) && it != m_entries.end())
                    fire(it->second);
            }
        }
    }

    std::mutex m_mutex;
    std::map<quint64, Entry> m_entries;
    quint64 m_lastId = 0;
    bool m_quit = false;
    bool m_sleeping = false; // until a statement comes: add() wakes it
    int m_wake;
    std::thread m_thread;
};

} // namespace

void clientwatch::setSocket(int descriptor)
{
    watchedSocket = descriptor;
}

bool clientwatch::clientGone()
{
    if (serverStopping.load(std::memory_order_relaxed))
        return true;
    return watchedSocket >= 0 && hungUp(watchedSocket);
}

bool clientwatch::hungUp(int descriptor)
{
    pollfd p{descriptor, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    return (p.revents & (Hangup | POLLNVAL)) != 0;
}

void clientwatch::stopAll()
{
    serverStopping.store(true);
    Watcher::instance().cancelAll();
}

bool clientwatch::stopping()
{
    return serverStopping.load();
}

clientwatch::CancelWhileRunning::CancelWhileRunning(std::function<void()> cancel,
                                                    QDeadlineTimer deadline)
{
    if (watchedSocket >= 0 || !deadline.isForever())
        m_id = Watcher::instance().add(watchedSocket, std::move(cancel), deadline);
}

clientwatch::CancelWhileRunning::~CancelWhileRunning()
{
    if (m_id)
        Watcher::instance().remove(m_id);
}
