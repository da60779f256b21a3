#include "loginthrottle.h"

#include <algorithm>

int LoginThrottle::recordFailure(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    int n = ++m_failures[address];
    qint64 delay = qint64(m_base) << std::min(n - 1, 20);
    return int(std::min<qint64>(delay, m_max));
}

void LoginThrottle::recordSuccess(const QString &address)
{
    QMutexLocker lock(&m_mutex);
    m_failures.remove(address);
}
