#pragma once

#include <QDateTime>
#include <QString>

// The codes made from the clock for new records: `prefix` followed by the moment as a day count
// from 1899-12-30 with the time of day as fraction, times `scale`, rounded and written with at
// least `digits` digits. Two records made within one unit of the scale get the same code.
QString clockCode(const QString &prefix, qint64 scale, int digits, const QDateTime &moment);
