#include "requestbudget.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace
{

constexpr qint64 UncountedRequestBytes = 64 * 1024;
constexpr qint64 RequestStep = 64 * 1024; // taken from the budget at a time

// Set once, at the server's start, before any session runs.
std::unique_ptr<CompanyShares> requests;

// The budget a session holding `bytes` needs, in whole steps.
qint64 requestNeeded(qint64 bytes)
{
    return bytes <= UncountedRequestBytes
               ? 0
               : (bytes - UncountedRequestBytes + RequestStep - 1) / RequestStep * RequestStep;
}

} // namespace

void requestbudget::setTotal(const CompanyShares::Settings &shares)
{
    requests = shares.total > 0 ? std::make_unique<CompanyShares>(shares) : nullptr;
}

qint64 requestbudget::Share::grant(qint64 held, qint64 wanted)
{
    const qint64 more = requestNeeded(held + wanted) - m_taken;
    if (more <= 0 || !requests)
        return wanted;
    if (requests->take(m_company, more) != CompanyShares::Refusal::None)
        return std::max<qint64>(0, UncountedRequestBytes + m_taken - held); // what it covers
    m_taken += more;
    return wanted;
}

void requestbudget::Share::fit(qint64 held)
{
    const qint64 back = m_taken - requestNeeded(held);
    if (back <= 0)
        return;
    m_taken -= back;
    requests->giveBack(m_company, back);
}

void requestbudget::Share::moveTo(const QString &company)
{
    if (m_taken > 0)
        requests->giveBack(m_company, std::exchange(m_taken, 0));
    m_company = company;
}
