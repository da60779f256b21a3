#pragma once

#include <QString>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

// The writers of one SQLite file, served one at a time in the order they came.
// SQLite's own busy wait lets whoever polls at the right moment in, so under load
// some writers waited for seconds while others committed hundreds of times; a
// queue in front of the write lock makes every writer's wait the work ahead of it.
class WriterQueue : public std::enable_shared_from_this<WriterQueue>
{
public:
    // The queue of a file, shared by every connection of the server to it.
    static std::shared_ptr<WriterQueue> of(const QString &path);

    // Holds the file's write turn while it lives.
    class Turn
    {
    public:
        explicit Turn(std::shared_ptr<WriterQueue> queue) : m_queue(std::move(queue)) {}
        ~Turn() { m_queue->release(); }
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;

    private:
        std::shared_ptr<WriterQueue> m_queue;
    };

    // Waits for the turn up to `waitMs`. Throws RemoteError when the wait runs out
    // and StatementStopped when the waiting client has gone.
    std::unique_ptr<Turn> wait(qint64 waitMs);

private:
    void release();

    std::mutex m_mutex;
    bool m_taken = false;
    // Each waiter has a signal of its own: a release wakes the first one only.
    std::list<std::condition_variable> m_waiting;
};
