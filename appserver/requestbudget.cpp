#include "requestbudget.h"

#include <atomic>

namespace
{

constexpr qint64 Uncounted = 64 * 1024;
constexpr qint64 Step = 64 * 1024; // taken from the budget at a time

std::atomic<qint64> total{0};
std::atomic<qint64> available{0};

// The budget a session holding `bytes` needs, in whole steps.
qint64 needed(qint64 bytes)
{
    return bytes <= Uncounted ? 0 : (bytes - Uncounted + Step - 1) / Step * Step;
}

} // namespace

void requestbudget::setTotal(qint64 bytes)
{
    available.fetch_add(bytes - total.exchange(bytes));
}

qint64 requestbudget::Share::grant(qint64 held, qint64 wanted)
{
    const qint64 more = needed(held + wanted) - m_taken;
    if (more <= 0 || total.load(std::memory_order_relaxed) == 0)
        return wanted;
    qint64 left = available.load(std::memory_order_relaxed);
    do {
        if (left < more) // what the share covers already may still be read
            return std::max<qint64>(0, Uncounted + m_taken - held);
    } while (!available.compare_exchange_weak(left, left - more, std::memory_order_relaxed));
    m_taken += more;
    return wanted;
}

void requestbudget::Share::fit(qint64 held)
{
    const qint64 back = m_taken - needed(held);
    if (back <= 0)
        return;
    m_taken -= back;
    available.fetch_add(back, std::memory_order_relaxed);
}
