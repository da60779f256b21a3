#pragma once

#include "decimal.h"
#include "ledgerqueries.h"

#include <QDate>
#include <QList>
#include <functional>

// The rent of material a lease-out customer keeps in the company's temporary storage, at the
// contract's price for the days it stays in store: each storage return is matched against
// the storage batches of its material, oldest first, and what is still in store is charged
// to the period end.
namespace storagerent
{

// One slice: from a batch's day to an end day, at a price for a quantity, the days counted
// by the contract's day-count rule (rules 1 and 3 skip the first day, 0 and 3 the last);
// never fewer than 0 days. Rounded to four decimals.
Money charge(const QDate &from, const QDate &to, const Decimal &price, const Decimal &quantity,
             int jsfs);

// A quantity of a batch that went back with a return, or, without a return, that is still in
// store at the period end. Quantities are held to four decimals.
struct Slice {
    const ledgerqueries::StorageRow *batch = nullptr;
    const ledgerqueries::StorageRow *ret = nullptr; // null: still in store
    Decimal quantity;
};

// The walk over the returns and batches, both ordered by material name descending, material
// key, then day. Each material key is matched on its own: its returns take from its batches
// oldest first, and what they leave of each batch follows as a slice without a return.
// Returned quantity beyond every batch of its material is dropped, so it never touches
// another material's batches. Slices come in that order; a slice may hold 0.
void walk(const QList<ledgerqueries::StorageRow> &returns,
          const QList<ledgerqueries::StorageRow> &batches,
          const std::function<void(const Slice &)> &slice);

// The walk's slices charged to their return's day or the end; one total for the period.
Money total(const QList<ledgerqueries::StorageRow> &returns,
            const QList<ledgerqueries::StorageRow> &batches, const QDate &end, int jsfs);

} // namespace storagerent
