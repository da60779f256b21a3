/*
 * Turns a moment into a day-based number and formats it as a warehouse code. next hands out
 * numbers above the last one given and skips any the lookup reports as taken.
 */
#include "warehousecode.h"

qint64 WarehouseCode::clockNumber(const QDateTime &moment)
{
    // A millionth of a day is 86.4 ms: the day's milliseconds × 10 / 864, to the nearest.
    const qint64 days = QDate(1899, 12, 30).daysTo(moment.date());
    const qint64 tenths = qint64(moment.time().msecsSinceStartOfDay()) * 10;
    // Adding 432, half of 864, rounds to the nearest. At noon, 432,000,000 tenths give 500,000.
    return days * 1000000 + (tenths + 432) / 864;
}

QString WarehouseCode::format(qint64 number)
{
    return QStringLiteral("CK") + QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0'));
}

QString WarehouseCode::next(const QDateTime &moment)
{
    qint64 number = qMax(clockNumber(moment), m_last + 1);
    while (m_taken && m_taken(format(number)))
        ++number;
    m_last = number;
    return format(number);
}
