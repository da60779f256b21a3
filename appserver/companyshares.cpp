/*
 * Shares a fixed total among companies so that each stays within its own share, while the first
 * part of every other company is kept free. take and giveBack run under one mutex.
 */
#include "companyshares.h"

#include <algorithm>

// With total 1000 and 4 companies, the first part is 1000 / 8 = 125, kept within 1 and perCompany.
CompanyShares::CompanyShares(const Settings &settings)
    : m_settings(settings),
      m_first(std::clamp<qint64>(settings.total / (2 * std::max<qint64>(1, settings.companies)), 1,
                                 std::max<qint64>(1, settings.perCompany)))
{
}

// What the other companies have yet to hold of their first parts.
qint64 CompanyShares::keptForOthers(const QString &company) const
{
    qint64 kept = 0;
    qint64 othersSeen = 0;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        if (it.key() == company)
            continue;
        ++othersSeen;
        kept += std::max<qint64>(0, m_first - it.value());
    }
    // Companies not yet holding anything count a whole first part each.
    const qint64 othersWithNone = std::max<qint64>(0, m_settings.companies - 1 - othersSeen);
    return kept + othersWithNone * m_first;
}

CompanyShares::Refusal CompanyShares::take(const QString &company, qint64 amount)
{
    const QMutexLocker lock(&m_mutex);
    const QString k = key(company);
    const qint64 held = m_held.value(k);
    if (held + amount > m_settings.perCompany)
        return Refusal::ShareFull;
    // With total 1000, 700 taken, and a company holding 200 that asks for 1, there are 300 free.
    // 201 is beyond 125, and keptForOthers might be 325, so the request is refused.
    const qint64 free = m_settings.total - m_total;
    // A company's first part needs only room; beyond it, the others' first parts stay free.
    if (amount > free || (held + amount > m_first && free - amount < keptForOthers(k)))
        return Refusal::KeptForOthers;
    m_held[k] = held + amount;
    m_total += amount;
    return Refusal::None;
}

void CompanyShares::giveBack(const QString &company, qint64 amount)
{
    const QMutexLocker lock(&m_mutex);
    auto it = m_held.find(key(company));
    // Giving back for an unknown company does nothing; an entry reaching zero is removed.
    if (it == m_held.end())
        return;
    m_total -= amount;
    if ((it.value() -= amount) <= 0)
        m_held.erase(it);
}
