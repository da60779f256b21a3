#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

// Callers waiting, under their owner's mutex, for something handed out in the order
// they came: only the first in line is woken to look. While a caller waits in line its
// thread bears the name `WaitingName`, so an administrator sees how many sessions wait
// for their turn (`ps -L -o comm -p PID`, `top -H`), as PostgreSQL shows a session waiting
// for a lock.
class WaitLine
{
public:
    static constexpr char WaitingName[] = "waits its turn";

    // Returns, `lock` held, once `available()` holds with this caller first in line.
    // Throws RemoteError with `busyMessage` when `waitMs` runs out and StatementStopped
    // when the waiting client has gone.
    void wait(std::unique_lock<std::mutex> &lock, qint64 waitMs,
              const std::function<bool()> &available, const QString &busyMessage);
    bool empty() const { return m_waiting.empty(); }
    // Something came free: the first in line looks.
    void wakeFirst()
    {
        if (!m_waiting.empty())
            m_waiting.front().notify_one();
    }

private:
    // Each waiter has a signal of its own.
    std::list<std::condition_variable> m_waiting;
};

// Callers served in the order they came, a fixed number at a time: the writers of
// one SQLite file one by one. SQLite's own busy wait lets whoever polls at the
// right moment in, so under load some writers waited for seconds while others
// committed hundreds of times; a queue makes every wait the work ahead of it.
class TurnQueue : public std::enable_shared_from_this<TurnQueue>
{
public:
    explicit TurnQueue(int places = 1) : m_free(places) {}

    // The writers' queue of a SQLite file, shared by every connection of the server to it.
    static std::shared_ptr<TurnQueue> ofFile(const QString &path);

    // Holds a place while it lives.
    class Turn
    {
    public:
        explicit Turn(std::shared_ptr<TurnQueue> queue) : m_queue(std::move(queue)) {}
        ~Turn() { m_queue->release(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        std::shared_ptr<TurnQueue> m_queue;
    };

    // Waits for a place up to `waitMs`. Throws RemoteError with `busyMessage` when the
    // wait runs out and StatementStopped when the waiting client has gone.
    std::unique_ptr<Turn> wait(qint64 waitMs, const QString &busyMessage);
    // What a writer is told when its turn did not come in time.
    static QString writerBusyMessage(qint64 waitMs);

private:
    void release();

    std::mutex m_mutex;
    int m_free;
    WaitLine m_line;
};
