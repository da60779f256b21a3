/*
 * Prices the material held in storage. walk splits the batch list into runs that share one cl_bh
 * and looks up each run's returns in a hash keyed by cl_bh. walkMaterial hands every matched or
 * leftover quantity to the callback as a slice. total sums charge over those slices: a returned
 * slice is priced at the return's price up to the return's day, and a slice still in store is
 * priced at the batch's price up to the period end.
 */
#include "storagerent.h"

#include <QHash>

namespace storagerent
{

using ledgerqueries::StorageRow;

Money charge(const QDate &from, const QDate &to, const Decimal &price, const Decimal &quantity,
             int jsfs)
{
    // Example: from 1 May to 10 May counts 10 days under rule 2, 9 under rule 1 (from 2 May), 9
    // under rule 0 (to 9 May) and 8 under rule 3.
    const QDate s = (jsfs == 1 || jsfs == 3) ? from.addDays(1) : from;
    const QDate e = (jsfs == 0 || jsfs == 3) ? to.addDays(-1) : to;
    // The shifts can turn a short stretch inside out. For example, from equal to to under rule 3
    // gives -2 + 1 = -1, which the max clamps to 0.
    const qint64 days = std::max<qint64>(0, s.daysTo(e) + 1);
    return Money::fromDecimal(Decimal(days) * price * quantity);
}

namespace
{

Decimal quantity(const Decimal &q)
{
    return q.rounded(4);
}

// The batches of one material key, from `first` to before `last`, against its returns.
void walkMaterial(const QList<StorageRow> &batches, qsizetype first, qsizetype last,
                  const QList<const StorageRow *> &returns,
                  const std::function<void(const Slice &)> &slice)
{
    qsizetype b = first;
    // left is what remains of batch b. An empty run starts at zero and never enters either loop.
    Decimal left = b < last ? quantity(batches[b].sl) : Decimal();
    for (const StorageRow *ret : returns) {
        Decimal wanted = quantity(ret->sl);
        // Example: batches of 5 and 3 against one return of 6 give slices of 5 and 1. That leaves
        // 2 in the second batch for the next return or for the tail loop.
        while (wanted > Decimal() && b < last) {
            const Decimal taken = std::min(wanted, left);
            slice({&batches[b], ret, taken});
            wanted -= taken;
            left -= taken;
            if (left <= Decimal() && ++b < last)
                left = quantity(batches[b].sl);
        }
    }
    // The batch the returns stopped in carries only its remainder. Each later batch carries its
    // full quantity.
    for (; b < last; ++b) {
        slice({&batches[b], nullptr, left});
        if (b + 1 < last)
            left = quantity(batches[b + 1].sl);
    }
}

} // namespace

void walk(const QList<StorageRow> &returns, const QList<StorageRow> &batches,
          const std::function<void(const Slice &)> &slice)
{
    QHash<int, QList<const StorageRow *>> returnsOf;
    for (const StorageRow &r : returns)
        returnsOf[r.cl_bh].append(&r);
    for (qsizetype first = 0; first < batches.size();) {
        qsizetype last = first + 1;
        // Runs are found by comparing neighbours, so every batch of one key has to lie next to the
        // others in the list.
        while (last < batches.size() && batches[last].cl_bh == batches[first].cl_bh)
            ++last;
        // A key with no returns gets an empty list from value(), so all its batches go whole to
        // the tail loop.
        walkMaterial(batches, first, last, returnsOf.value(batches[first].cl_bh), slice);
        first = last;
    }
}

Money total(const QList<StorageRow> &returns, const QList<StorageRow> &batches, const QDate &end,
            int jsfs)
{
    Money sum;
    walk(returns, batches, [&](const Slice &s) {
        const StorageRow &priced = s.ret ? *s.ret : *s.batch;
        sum += charge(s.batch->rq, s.ret ? s.ret->rq : end, priced.zjjg, s.quantity, jsfs);
    });
    return sum;
}

} // namespace storagerent
