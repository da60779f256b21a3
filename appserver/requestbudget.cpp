#include "requestbudget.h"

#include <atomic>

namespace
{

constexpr qint64 UncountedRequestBytes = 64 * 1024;
constexpr qint64 RequestStep = 64 * 1024; // taken from the budget at a time

std::atomic<qint64> requestTotal{0};
std::atomic<qint64> requestRoom{0};

// The budget a session holding `bytes` needs, in whole steps.
qint64 requestNeeded(qint64 bytes)
{
    return bytes <= UncountedRequestBytes
               ? 0
               : (bytes - UncountedRequestBytes + RequestStep - 1) / RequestStep * RequestStep;
}

} // namespace

void requestbudget::setTotal(qint64 bytes)
{
    requestRoom.fetch_add(bytes - requestTotal.exchange(bytes));
}

qint64 requestbudget::Share::grant(qint64 held, qint64 wanted)
{
    const qint64 more = requestNeeded(held + wanted) - m_taken;
    if (more <= 0 || requestTotal.load(std::memory_order_relaxed) == 0)
        return wanted;
    qint64 left = requestRoom.load(std::memory_order_relaxed);
    do {
        if (left < more) // what the share covers already may still be read
            return std::max<qint64>(0, UncountedRequestBytes + m_taken - held);
    } while (!requestRoom.compare_exchange_weak(left, left - more, std::memory_order_relaxed));
    m_taken += more;
    return wanted;
}

void requestbudget::Share::fit(qint64 held)
{
    const qint64 back = m_taken - requestNeeded(held);
    if (back <= 0)
        return;
    m_taken -= back;
    requestRoom.fetch_add(back, std::memory_order_relaxed);
}
