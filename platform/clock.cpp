/*
 * One process-wide moment, guarded by a mutex; while it is invalid, now answers the real current
 * time.
 */
#include "clock.h"

#include <QMutex>

namespace
{

QMutex &mutex()
{
    static QMutex m;
    return m;
}

QDateTime &fixedMoment()
{
    // Default-constructed and therefore invalid, so the clock runs until setFixed is called.
    static QDateTime moment;
    return moment;
}

} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&mutex());
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime &moment)
{
    QMutexLocker lock(&mutex());
    fixedMoment() = moment;
}
