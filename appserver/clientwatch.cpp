#include "clientwatch.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace clientwatch
{

// What one running statement asks the watcher for. A thread keeps its slots (one for
// each statement it runs inside another) from its first statement to its end, so that
// arming one costs the thread its own lock only, not a lock every session shares.
struct Slot {
    std::mutex mutex; // its thread's, and the watcher's while it looks or fires
    bool armed = false;
    bool fired = false;
    quint64 generation = 0; // a new one for each statement
    int descriptor = -1;    // -1: the deadline alone
    std::function<void()> cancel;
    QDeadlineTimer deadline;
    std::atomic<bool> threadEnded{false};
    bool taken = false; // by a statement of its thread: only that thread uses it
};

} // namespace clientwatch

namespace
{

thread_local int watchedSocket = -1;
std::atomic<bool> serverStopping{false};

constexpr short Hangup = POLLRDHUP | POLLHUP | POLLERR;
// How often the watcher looks at the statements that run. Most end well within it
// and cost it nothing: it is neither woken for them nor polls their sockets.
constexpr qint64 TickMs = 100;
// How long after the last statement it saw the watcher goes on looking before it sleeps.
constexpr qint64 StayAwakeMs = 2000;

using clientwatch::Slot;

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

    void enlist(std::shared_ptr<Slot> slot)
    {
        std::lock_guard lock(m_mutex);
        m_slots.push_back(std::move(slot));
    }

    void armed()
    {
        if (m_sleeping.load() && m_sleeping.exchange(false))
            wake();
    }

    void cancelAll()
    {
        std::lock_guard lock(m_mutex);
        for (const auto &slot : m_slots) {
            std::lock_guard slotLock(slot->mutex);
            fire(*slot);
        }
    }

private:
    // A slot being looked at: which of its statements, and where its socket was polled.
    struct Looked {
        std::shared_ptr<Slot> slot;
        quint64 generation;
    };

    Watcher() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_thread([this] { run(); }) {}

    ~Watcher()
    {
        m_quit = true;
        wake();
        m_thread.join();
        ::close(m_wake);
    }

    void wake() const
    {
        const quint64 one = 1;
        [[maybe_unused]] auto written = ::write(m_wake, &one, sizeof one);
    }

    static void fire(Slot &slot)
    {
        if (!slot.armed || slot.fired)
            return;
        slot.fired = true;
        slot.cancel();
    }

    // The slots whose statements run, with their sockets to poll; the deadlines passed
    // fire at once. Slots of threads that ended are dropped.
    QDeadlineTimer look(std::vector<pollfd> &fds, std::vector<Looked> &looked)
    {
        QDeadlineTimer next(QDeadlineTimer::Forever);
        fds.assign(1, pollfd{m_wake, POLLIN, 0});
        looked.clear();
        std::lock_guard lock(m_mutex);
        std::erase_if(m_slots, [](const auto &slot) { return slot->threadEnded.load(); });
        for (const auto &slot : m_slots) {
            std::lock_guard slotLock(slot->mutex);
            if (slot->deadline.hasExpired())
                fire(*slot);
            if (!slot->armed || slot->fired)
                continue;
            next = std::min(next, slot->deadline);
            // Only a hang-up counts: a client's next request waiting to be read is no
            // reason to wake. (poll() passes over -1.)
            fds.push_back(pollfd{slot->descriptor, POLLRDHUP, 0});
            looked.push_back({slot, slot->generation});
        }
        return next;
    }

    void run()
    {
        std::vector<pollfd> fds;
        std::vector<Looked> looked;
        QDeadlineTimer awake;
        while (!m_quit) {
            // Asleep unless a statement is seen running below or was lately; one armed
            // meanwhile wakes it. Most statements end before the watcher could look: were
            // it to sleep whenever it saw none, each of them would have to wake it.
            m_sleeping.store(true);
            QDeadlineTimer next = look(fds, looked);
            if (!looked.empty())
                awake.setRemainingTime(StayAwakeMs);
            if (!awake.hasExpired()) {
                m_sleeping.store(false);
                next = std::min(next, QDeadlineTimer(TickMs));
            }
            const qint64 waitMs = next.isForever() ? -1 : std::max<qint64>(1, next.remainingTime());
            if (::poll(fds.data(), fds.size(), int(std::min<qint64>(waitMs, INT_MAX))) <= 0)
                continue;
            if (fds[0].revents) {
                quint64 count = 0;
                [[maybe_unused]] auto read = ::read(m_wake, &count, sizeof count);
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & Hangup))
                    continue;
                Slot &slot = *looked[i - 1].slot;
                std::lock_guard slotLock(slot.mutex);
                // A statement ended meanwhile may have had its socket closed and reused.
                if (slot.generation == looked[i - 1].generation)
                    fire(slot);
            }
        }
    }

    std::mutex m_mutex; // the list of slots
    std::vector<std::shared_ptr<Slot>> m_slots;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_sleeping{false};
    int m_wake;
    std::thread m_thread;
};

// This thread's slots, one for each statement running inside another.
class ThreadSlots
{
public:
    ~ThreadSlots()
    {
        for (const auto &slot : m_slots)
            slot->threadEnded.store(true);
    }

    Slot &take()
    {
        auto free = std::find_if(m_slots.cbegin(), m_slots.cend(),
                                 [](const auto &slot) { return !slot->taken; });
        if (free == m_slots.cend()) {
            m_slots.push_back(std::make_shared<Slot>());
            Watcher::instance().enlist(m_slots.back());
            free = m_slots.cend() - 1;
        }
        (*free)->taken = true;
        return **free;
    }

private:
    std::vector<std::shared_ptr<Slot>> m_slots;
};

thread_local ThreadSlots threadSlots;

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
    if (watchedSocket < 0 && deadline.isForever())
        return;
    m_slot = &threadSlots.take();
    {
        std::lock_guard lock(m_slot->mutex);
        m_slot->armed = true;
        m_slot->fired = false;
        ++m_slot->generation;
        m_slot->descriptor = watchedSocket;
        m_slot->cancel = std::move(cancel);
        m_slot->deadline = deadline;
    }
    Watcher::instance().armed();
}

clientwatch::CancelWhileRunning::~CancelWhileRunning()
{
    if (!m_slot)
        return;
    {
        std::lock_guard lock(m_slot->mutex);
        m_slot->armed = false;
        m_slot->cancel = nullptr;
    }
    m_slot->taken = false;
}
