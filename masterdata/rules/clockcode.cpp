#include "clockcode.h"

QString clockCode(const QString &prefix, qint64 scale, int digits, const QDateTime &moment)
{
    constexpr qint64 msPerDay = 86400000;
    const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
    const qint64 ms = moment.time().msecsSinceStartOfDay();
    // Exact in integers: days × scale + ms × scale / msPerDay, rounded half up.
    const qint64 value = days * scale + (ms * scale * 2 + msPerDay) / (2 * msPerDay);
    return prefix + QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}
