#include "requestbudget.h"

#include "memorybudget.h"

#include <algorithm>

namespace
{

constexpr qint64 UncountedRequestBytes = 64 * 1024;
constexpr qint64 RequestStep = 64 * 1024; // taken from the budget at a time

MemoryBudget requests;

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
    requests.setTotal(bytes);
}

qint64 requestbudget::Share::grant(qint64 held, qint64 wanted)
{
    const qint64 more = requestNeeded(held + wanted) - m_taken;
    if (more <= 0 || !requests.limited())
        return wanted;
    if (!requests.take(more)) // what the share covers already may still be read
        return std::max<qint64>(0, UncountedRequestBytes + m_taken - held);
    m_taken += more;
    return wanted;
}

void requestbudget::Share::fit(qint64 held)
{
    const qint64 back = m_taken - requestNeeded(held);
    if (back <= 0)
        return;
    m_taken -= back;
    requests.giveBack(back);
}
