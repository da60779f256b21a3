#pragma once

#include <QDate>
#include <QDateTime>

// "Today" and "now" for the whole program, from one place that tests can set.
namespace Clock
{

QDateTime now();
QDate today();
// Fixes the clock at a moment (tests); an invalid value lets it run again.
void setFixed(const QDateTime &moment);

} // namespace Clock
