#pragma once

#include "decimal.h"
#include "ledgerqueries.h"

#include <QDate>
#include <QList>

// The rent of material a lease-out customer keeps in the company's temporary storage, at the
// contract's price for the days it stays in store: each storage return is matched against
// the storage batches of its material, oldest first, and what is still in store is charged
// to the period end. One total for the period.
namespace storagerent
{

// One slice: from a batch's day to an end day, at a price for a quantity, the days counted
// by the contract's day-count rule (rules 1 and 3 skip the first day, 0 and 3 the last);
// never fewer than 0 days. Rounded to four decimals.
Money charge(const QDate &from, const QDate &to, const Decimal &price, const Decimal &quantity,
             int jsfs);

// The walk over the returns and batches, both ordered by material name descending, then
// day. Returned quantity beyond every batch of its material is dropped.
Money total(const QList<ledgerqueries::StorageRow> &returns,
            const QList<ledgerqueries::StorageRow> &batches, const QDate &end, int jsfs);

} // namespace storagerent
