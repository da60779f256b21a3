#pragma once

#include "decimal.h"

#include <QString>
#include <QVariant>
#include <optional>

// How report cells read the values of data sets and variables. The engines' result tables
// hold many numbers as display text, so a text that reads as a number counts as one.
namespace reportvalue
{

// Integers, decimals, money, floating point and numeric text; nullopt for anything else.
std::optional<Decimal> toDecimal(const QVariant &value);
// Whether the value is held as a number (not as text).
bool isNumber(const QVariant &value);
// A date or date-time value, or a text in the program's date format ("yyyy-MM-dd",
// optionally followed by a time).
std::optional<QDateTime> toDateTime(const QVariant &value);
// The text a cell shows without a format: numbers in general format, dates as yyyy-MM-dd,
// a date-time with its time unless that is midnight, null as nothing.
QString toText(const QVariant &value);
// The pattern toText() shows a date or date-time value in.
QString datePattern(const QVariant &value);

} // namespace reportvalue
