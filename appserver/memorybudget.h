#pragma once

#include <QtGlobal>
#include <atomic>

// Memory that all sessions draw on together, taken and given back without a lock.
class MemoryBudget
{
public:
    // 0 leaves the memory unbudgeted.
    void setTotal(qint64 bytes)
    {
        m_room.fetch_add(bytes - m_total.exchange(bytes), std::memory_order_relaxed);
    }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    bool limited() const { return m_total.load(std::memory_order_relaxed) > 0; }
    // Takes `bytes` when the budget has room for them all (always, unbudgeted: the room
    // then counts down what is held).
    bool take(qint64 bytes)
    {
        if (!limited()) {
            takeHeld(bytes);
            return true;
        }
        qint64 left = m_room.load(std::memory_order_relaxed);
        do {
            if (left < bytes)
                return false;
        } while (!m_room.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
        return true;
    }
    void giveBack(qint64 bytes) { m_room.fetch_add(bytes, std::memory_order_relaxed); }
    // Counts `bytes` already held, room or not (what an allocator rounded a block up to).
    void takeHeld(qint64 bytes) { m_room.fetch_sub(bytes, std::memory_order_relaxed); }
    qint64 room() const { return m_room.load(std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_room{0};
};
