#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// Slows down repeated failed logins from one address: each failure doubles the
// wait before the answer, up to a ceiling; a success clears the count.
class LoginThrottle
{
public:
    LoginThrottle(int baseDelayMs, int maxDelayMs) : m_base(baseDelayMs), m_max(maxDelayMs) {}
    int recordFailure(const QString &address); // the delay to apply now
    void recordSuccess(const QString &address);

private:
    QMutex m_mutex;
    QHash<QString, int> m_failures;
    int m_base;
    int m_max;
};
