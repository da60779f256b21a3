#include "companyshares.h"

bool CompanyShares::take(const QString &company)
{
    const QMutexLocker lock(&m_mutex);
    qint64 &held = m_held[key(company)];
    if (held >= m_perCompany)
        return false;
    ++held;
    return true;
}

void CompanyShares::giveBack(const QString &company)
{
    const QMutexLocker lock(&m_mutex);
    auto it = m_held.find(key(company));
    if (it != m_held.end() && --it.value() <= 0)
        m_held.erase(it);
}
