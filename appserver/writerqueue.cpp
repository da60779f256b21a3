/*
 * Hands out turns on a shared resource in arrival order, in practice the writers of one SQLite
 * file. ofFile gives every caller naming the same file one TurnQueue. TurnQueue::wait puts the
 * caller in a WaitLine under the queue's mutex, takes a free place and returns a Turn. Destroying
 * the Turn calls release, which frees the place and wakes the first waiter. Each waiter sleeps on
 * its own condition variable, so only the head of the line is woken.
 */
#include "writerqueue.h"

#include "backend.h"
#include "clientwatch.h"
#include "remoteerror.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <chrono>
#include <pthread.h>

namespace
{

// How often a waiting writer looks whether its client is still there.
constexpr auto ClientCheck = std::chrono::milliseconds(200);

static_assert(sizeof WaitLine::WaitingName <= 16, "Linux keeps 15 bytes of a thread's name");

// Names the calling thread while it lives, then gives it its own name back.
class ThreadName
{
public:
    explicit ThreadName(const char *name)
    {
        // The name is set only when the old one could be read, so the destructor never restores a
        // name it does not have.
        m_kept = pthread_getname_np(pthread_self(), m_own, sizeof m_own) == 0;
        if (m_kept)
            pthread_setname_np(pthread_self(), name);
    }
    ~ThreadName()
    {
        if (m_kept)
            pthread_setname_np(pthread_self(), m_own);
    }
    ThreadName(const ThreadName &) = delete;
    ThreadName &operator=(const ThreadName &) = delete;

private:
    char m_own[16] = {}; // the most a thread's name takes on Linux, with its end
    bool m_kept = false;
};

} // namespace

std::shared_ptr<TurnQueue> TurnQueue::ofFile(const QString &path)
{
    static QMutex registryMutex;
    static QHash<QString, std::weak_ptr<TurnQueue>> registry;
    const QFileInfo file(path);
    const QString key = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    const QMutexLocker lock(&registryMutex);
    // The registry keeps weak pointers, so a queue dies with its last holder and a later caller
    // makes a fresh one.
    std::shared_ptr<TurnQueue> queue = registry.value(key).lock();
    if (!queue) {
        queue = std::make_shared<TurnQueue>();
        registry.insert(key, queue);
    }
    return queue;
}

void WaitLine::wait(std::unique_lock<std::mutex> &lock, qint64 waitMs,
                    const std::function<bool()> &available, const QString &busyMessage)
{
    // A newcomer passes straight through only when nobody waits, so it never overtakes those
    // already in line.
    if (m_waiting.empty() && available())
        return;
    const ThreadName waiting(WaitingName);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    const auto me = m_waiting.emplace(m_waiting.end());
    const auto myTurn = [&] { return m_waiting.begin() == me && available(); };
    bool gone = false;
    while (!myTurn()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (gone = clientwatch::clientGone()))
            break;
        // The wait is capped at ClientCheck so that a vanished client is noticed even when no
        // notify comes.
        me->wait_until(lock, std::min(deadline, now + ClientCheck));
    }
    const bool served = myTurn();
    m_waiting.erase(me);
    if (served)
        return;
    // The one behind may be first now.
    if (available())
        wakeFirst();
    lock.unlock();
    if (gone)
        throw StatementStopped();
    throw RemoteError(busyMessage);
}

std::unique_ptr<TurnQueue::Turn> TurnQueue::wait(qint64 waitMs, const QString &busyMessage)
{
    std::unique_lock lock(m_mutex);
    m_line.wait(
        lock, waitMs, [this] { return m_free > 0; }, busyMessage);
    // The wait returned with the mutex held and m_free above zero, so this never goes negative.
    --m_free;
    // A place may be left for the one behind.
    if (m_free > 0)
        m_line.wakeFirst();
    return std::make_unique<Turn>(shared_from_this());
}

QString TurnQueue::writerBusyMessage(qint64 waitMs)
{
    return QStringLiteral("其他操作员正在保存数据，等待 %1 秒后仍未轮到，请稍后再试")
        .arg(waitMs / 1000.0, 0, 'f', 1);
}

void TurnQueue::release()
{
    const std::lock_guard lock(m_mutex);
    ++m_free;
    m_line.wakeFirst();
}
