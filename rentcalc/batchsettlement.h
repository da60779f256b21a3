#pragma once

#include "daycount.h"
#include "movementquery.h"
#include "tzfqd_jsc.h"

#include <QDate>
#include <QList>

// The settling of the by-name batch statement on its batch list: issue batches charged to
// the period end, return credits from the return to the period end, and over-returns
// (material back beyond what went out) set against the batches of their material.
namespace batchsettlement
{

struct Period {
    QDate start;
    QDate end;
    DayOffsets offsets; // `ret` is added to a credit's days
};

// Phase 1: one record per movement row (by material name, date and kind, issues already
// dated by the issue offset): a batch for material out, an over-return for an issue-side
// row that brings back at least what it sends, a return credit for a return in the period.
void buildChain(Tzfqd_jsc &list, const QList<MovementRow> &movements, const Period &period);

// Phases 2 and 3. Each batch, in chain order, takes the unsettled over-returns of its
// material that follow it, oldest first, each at most once, charged from the batch's day to
// the return's; a part taken splits the over-return, and the rest stays an unsettled
// over-return right after it for the later batches. What remains of the batch is charged to
// the period end. With `deductExcess`, every over-return no batch took is credited from its
// day to the period end at its own price.
void settle(Tzfqd_jsc &list, const Period &period, bool deductExcess);

// The sum of the amounts of every record, unrounded.
Decimal rentTotal(const Tzfqd_jsc &list);

} // namespace batchsettlement
