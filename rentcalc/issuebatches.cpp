/*
 * Keeps all issue batches in one vector and, per material name, the indexes of its batches and the
 * first that may be open. matchReturnFifo starts from that open index and splits a return across
 * batches, oldest first.
 */
#include "issuebatches.h"

void IssueBatches::append(const IssueBatch &batch)
{
    Material &m = m_byName[batch.material];
    m.indexes.push_back(int(m_batches.size()));
    m_batches.push_back(batch);
}

void IssueBatches::clear()
{
    m_batches.clear();
    m_byName.clear();
}

QList<ReturnSlice> IssueBatches::matchReturnFifo(const QString &material, const QDate &returned,
                                                 Decimal qty, const QDate &periodEnd)
{
    QList<ReturnSlice> slices;
    Material &m = m_byName[material];
    if (!m.indexes.empty()) {
        // A return dated before the name's first batch becomes one slice on its own day and leaves
        // every batch untouched.
        if (returned < m_batches[size_t(m.indexes.front())].date)
            return {{returned, returned, qty}};
        // A name with no batches skips this test, so a zero return of it still yields an unmatched
        // slice.
        if (qty.isZero())
            return {};
    }
    for (size_t i = m.firstOpen; i < m.indexes.size(); ++i) {
        IssueBatch &b = m_batches[size_t(m.indexes[i])];
        if (returned < b.date) {
            slices.append({returned, returned, qty});
            return slices;
        }
        if (!b.isOpen()) {
            // firstOpen moves only past settled batches at the front, so later calls skip them.
            if (i == m.firstOpen)
                ++m.firstOpen;
            continue;
        }
        const Decimal open = b.qty - b.returnedQty;
        // With batches open for 5 and 3, a return of 6 takes all 5 from the first and 1 from the
        // second.
        if (qty > open) {
            slices.append({b.date, returned, open});
            b.returnedQty = b.qty;
            qty -= open;
            continue;
        }
        slices.append({b.date, returned, qty});
        b.returnedQty += qty;
        return slices;
    }
    // What no open batch could take runs unmatched from the return day to the period end.
    slices.append({returned, periodEnd, qty, false});
    return slices;
}
