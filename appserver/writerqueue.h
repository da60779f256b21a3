#pragma once

#include <QString>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

// Callers served in the order they came, a fixed number at a time: the writers of
// one SQLite file one by one, the sessions of a company as many as its pool of
// PostgreSQL connections holds. SQLite's own busy wait lets whoever polls at the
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
    // Each waiter has a signal of its own: a release wakes the first one only.
    std::list<std::condition_variable> m_waiting;
};
