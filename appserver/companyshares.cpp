#include "companyshares.h"

#include <algorithm>

CompanyShares::CompanyShares(const Settings &settings)
    : m_settings(settings),
      m_first(
          std::clamp<qint64>(settings.connections / (2 * std::max<qint64>(1, settings.companies)),
                             1, std::max<qint64>(1, settings.perCompany)))
{
}

// The connections the other companies have yet to reach their first ones.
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
    const qint64 othersWithNone = std::max<qint64>(0, m_settings.companies - 1 - othersSeen);
    return kept + othersWithNone * m_first;
}

CompanyShares::Refusal CompanyShares::take(const QString &company)
{
    const QMutexLocker lock(&m_mutex);
    const QString k = key(company);
    const qint64 held = m_held.value(k);
    if (held >= m_settings.perCompany)
        return Refusal::ShareFull;
    const qint64 free = m_settings.connections - m_total;
    // A company's first connections need only a free one; beyond them, the others'
    // first ones stay free.
    if (free <= 0 || (held >= m_first && free - 1 < keptForOthers(k)))
        return Refusal::KeptForOthers;
    m_held[k] = held + 1;
    ++m_total;
    return Refusal::None;
}

void CompanyShares::giveBack(const QString &company)
{
    const QMutexLocker lock(&m_mutex);
    auto it = m_held.find(key(company));
    if (it == m_held.end())
        return;
    --m_total;
    if (--it.value() <= 0)
        m_held.erase(it);
}
