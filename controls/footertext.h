#pragma once

#include <QString>

class Decimal;
class Field;

// The texts of footer sums and counts. A count arrives as the aggregates hold it,
// in units of 10^-TQLAggregate::Scale.
namespace footertext
{

// A sum of `field`, shown by the field's type: whole numbers for integer
// fields, the field's display format when it has one, else the currency format
// for a currency field, two decimals for money, or the general number format. Fields that hold no
// numbers give "0".
QString SumText(const Field &field, const Decimal &sum);
// A record count: 12 records give "12".
QString CountText(qint64 total);

} // namespace footertext
