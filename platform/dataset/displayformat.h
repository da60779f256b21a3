#pragma once

#include "decimal.h"

#include <QDateTime>
#include <QString>

// Text of numbers and dates under the display formats the windows give their
// fields and footers: number patterns such as "0.00", "0,0.00", "合计：0,0.00" or
// "0.####" (sections for positive;negative;zero), date patterns such as
// "yyyy-mm-dd", "yy/mm/dd" or "yyyy年MM月dd日".
namespace displayformat
{

// Rounds half to even onto the pattern's places: a shown amount never differs
// from the stored one by a tie. Every '0' before the point is a digit always
// shown, as the report patterns are written: "0,0.00" shows 5 as "05.00".
QString formatNumber(const Decimal &value, const QString &pattern);
// The label a number pattern puts before its number ("小计：" of "小计：0.00"); empty for a
// pattern without one and for one that shows no digits (a date's).
QString labelOf(const QString &pattern);

// The number formatNumber() shows: `value` rounded as it rounds it (a section of text only,
// or the zero section, shows 0). What a footer adds up is the figures as the cells show them.
Decimal shownNumber(const Decimal &value, const QString &pattern);

// Letters count without regard to case; "m" right after an hour means minutes;
// "/" is the program's date separator "-".
QString formatDateTime(const QDateTime &value, const QString &pattern);

// Two decimals, thousands grouped, with the currency sign.
inline constexpr char16_t CurrencyPattern[] = u"\"¥\"#,##0.00";
QString formatCurrency(const Decimal &value);

// The program's short date format and its date-time text (time left out at midnight).
QString shortDate(const QDate &date);
QString dateTimeText(const QDateTime &value);

} // namespace displayformat
