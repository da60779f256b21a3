#pragma once

#include "decimal.h"
#include "resultset.h"

#include <QDate>
#include <QDateTime>

// The rules of the three contract watch lists: contracts whose lease ends in a period,
// contracts whose deposit is not fully paid, and one contract's freight and loading charges.
namespace contractwatch
{

// Contracts whose lease ends from the first day of the month (or of the year) of `end` to
// `end`, settled and deleted ones too, by customer name.
BoundStatement expiring(QDate end, bool wholeYear);
// The whole days from the lease end to the chosen end date, cut toward zero.
qint64 overdueDays(const QDateTime &leaseEnd, QDate end);

// Every contract of a type (0 sublease, 1 lease-out) with its due deposit `jz` (the deposit
// factor times the value of its contracted quantities) and paid deposit `yj` (its deposit
// receipts, whatever their direction).
BoundStatement deposits(int contractType);
// The share of the deposit still unpaid, cut toward zero at two decimals; when nothing is due,
// the unpaid amount itself (a negative figure for money received against nothing due).
Decimal unpaidShare(const Decimal &due, const Decimal &paid);
// A threshold typed by the operator, or nothing when the text is no number.
std::optional<Decimal> threshold(const QString &text);

// One contract's bills of a period with their freight, loading and unloading fees, bag count,
// plate and transported weight `F_zl` (from the bill's own internal transport row): issue,
// return, storage and storage-return bills of a lease-out contract, sublease-in and
// sublease-return bills of a sublease ("转租"), by date.
BoundStatement freight(qint64 contract, bool sublease, QDate start, QDate end);

} // namespace contractwatch
