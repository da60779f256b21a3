/*
 * Settles the by-name batch statement on a linked record list: buildChain fills the list first,
 * settle matches and charges it, rentTotal sums it. charge sets flag to 1, which keeps a record
 * out of later matching.
 */
#include "batchsettlement.h"

#include "rentvalues.h"

using rentvalues::dateText;

namespace batchsettlement
{

namespace
{

Tzfqd_c &appended(Tzfqd_jsc &list, const MovementRow &m)
{
    list.Append();
    Tzfqd_c &r = *list.GetCursor();
    r._clmc = m.clmc;
    r._zjjg = m.zjjg;
    return r;
}

void setReturnDate(Tzfqd_c &r, const QDate &date)
{
    r._slrq = date;
    r.s_slrq = dateText(date);
}

void charge(Tzfqd_c &r, int ts, const Decimal &qty)
{
    r._ts = ts;
    r._fy = Decimal(ts) * r._zjjg * qty;
    r.flag = 1;
}

// A batch takes what it can of an over-return dated after it; the rest of the over-return
// becomes a record of its own right after it, still unsettled.
Decimal take(Tzfqd_jsc &list, Tzfqd_c &batch, Tzfqd_c &over, const Decimal &open,
             const Period &period)
{
    // Charged from the batch's issue day to the return day inclusive, plus the return offset.
    const int ts = daysFrom(batch._flrq, over._slrq) + 1 + period.offsets.ret;
    // Example: 5 still open, 8 returned: this record keeps 5 and is charged, a new record of 3
    // follows it unsettled.
    if (over._slsl > open) {
        if (list.SetCursor(over.next))
            list.InsertBefore();
        else
            list.Append();
        Tzfqd_c &rest = *list.GetCursor();
        rest._clmc = over._clmc;
        rest._zjjg = over._zjjg;
        rest._slsl = over._slsl - open;
        setReturnDate(rest, over._slrq);
        over._slsl = open;
    }
    charge(over, ts, over._slsl);
    return over._slsl;
}

} // namespace

void buildChain(Tzfqd_jsc &list, const QList<MovementRow> &movements, const Period &period)
{
    for (const MovementRow &m : movements) {
        if (m.djlx == 1 && m.fl - m.sl > Decimal()) {
            Tzfqd_c &r = appended(list, m);
            r._flrq = m.rq;
            r.s_flrq = dateText(m.rq);
            r._flsl = m.fl - m.sl;
            r.dj_lx = 1;
        } else if (m.djlx == 1) {
            Tzfqd_c &r = appended(list, m);
            setReturnDate(r, m.rq);
            r._slsl = m.sl - m.fl;
            r.dj_lx = 2;
        } else if (m.djlx == 2) {
            Tzfqd_c &r = appended(list, m);
            setReturnDate(r, m.rq);
            // With a positive sl the quantity turns negative, which settle never takes as an
            // over-return; the credit is charged here.
            r._slsl = -m.sl;
            r._ts = daysFrom(m.rq, period.end) + period.offsets.ret;
            r._fy = Decimal(r._ts) * r._zjjg * r._slsl;
            r.dj_lx = 2;
        }
    }
}

void settle(Tzfqd_jsc &list, const Period &period, bool deductExcess)
{
    for (Tzfqd_c *batch = list.firstRecord(); batch; batch = batch->next) {
        if (batch->dj_lx != 1)
            continue;
        Decimal open = batch->_flsl;
        // The scan stops at an exhausted batch or at the first record of another material, so it
        // relies on the chain grouped by material.
        for (Tzfqd_c *r = batch->next; r && r->_clmc == batch->_clmc && open > Decimal();
             r = r->next) {
            if (r->flag == 0 && r->_slsl > Decimal())
                open -= take(list, *batch, *r, open, period);
        }
        // What no over-return took is charged from issue to period end inclusive.
        if (open > Decimal()) {
            batch->_zcsl = open;
            batch->_zcrq = period.end;
            batch->s_zcrq = dateText(period.end);
            charge(*batch, daysFrom(batch->_flrq, period.end) + 1, open);
        }
    }
    if (!deductExcess)
        return;
    for (Tzfqd_c *r = list.firstRecord(); r; r = r->next) {
        if (r->flag == 0 && r->_slsl > Decimal())
            charge(*r, 1 - (daysFrom(r->_slrq, period.end) + period.offsets.ret), r->_slsl);
    }
}

Decimal rentTotal(const Tzfqd_jsc &list)
{
    Decimal total;
    for (const Tzfqd_c *r = list.firstRecord(); r; r = r->next)
        total += r->_fy;
    return total;
}

} // namespace batchsettlement
