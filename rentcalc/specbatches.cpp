/*
 * Turns a contract's issues and returns into per-specification batch rows and prices them. read
 * fetches day sums of pieces per specification and folds the issues into batches. match then walks
 * each batch's returns oldest first and lets a pricing variant, lease-out or sublease, build the
 * return rows and settle the batch row. repriceLease may recount matched lease-out rows, and
 * roundFees rounds amounts to two decimals, so a total wanted exact is taken before rounding.
 */
#include "specbatches.h"

#include "gbk.h"
#include "remoteconnection.h"
#include "rentvalues.h"

#include <QHash>
#include <algorithm>
#include <deque>

using namespace rentvalues;

namespace specbatches
{

namespace
{

// The pieces of each specification per day, for one kind of bill. Everything before the
// start is one batch, and the returns before it all take from that batch without a row of
// their own, so both are summed into one record dated the day before the start. The pieces
// are summed on ids alone, names and prices joined to the few sums that remain, and the
// factor and price applied here, exactly. Of older duplicate price rows the first counts.
QString movementSql(const QString &header, const QString &lines, bool descending)
{
    // Bills after the end are excluded, and a bill dated before :ksrq is regrouped under :qsrq.
    // With the start on day 15, issues of one specification on days 3 and 10 become one record on
    // day 14. Id and day always ascend after the specification, so each specification's records
    // come out oldest first.
    return QStringList{
        QStringLiteral("select d.clgg_bh,clmc.clmc,clbz.clgg,d.rq,clbz.cs,zfbz.zjjg,d.sl from"),
        QStringLiteral("(select clgg_bh,rq,sum(coalesce(sl,0)) as sl from"),
        QStringLiteral("(select m.clgg_bh,(case when z.rq<:ksrq then :qsrq else z.rq end) as rq,"
                       "m.sl from ") +
            lines + QStringLiteral(" m,") + header + QStringLiteral(" z"),
        QStringLiteral("where z.ht_bh=:ht_bh and z.rq<=:_jssj and z.dj_bh=m.dj_bh) t "
                       "group by clgg_bh,rq) d,clbz,clmc,"),
        QStringLiteral("(select zjjg,cl_bh from zfbz where ht_bh=:_ht_bh and bh in "
                       "(select min(bh) from zfbz where ht_bh=:_ht_bh group by cl_bh)) zfbz"),
        QStringLiteral("where clbz.clgg_bh=d.clgg_bh and clmc.cl_bh=clbz.cl_bh and "
                       "zfbz.cl_bh=clbz.cl_bh"),
        QStringLiteral("order by clmc.clmc,clbz.clgg") +
            (descending ? QStringLiteral(" DESC") : QString()) + QStringLiteral(",d.clgg_bh,d.rq"),
    }
        .join(u'\n');
}

QList<SpecMovement> readMovements(RemoteConnection &connection, const QString &sql, int ht_bh,
                                  const Period &period)
{
    // The contract id is bound twice because the statement names it both :ht_bh and :_ht_bh.
    const ResultSet r = connection.query(sql, {{QStringLiteral("ht_bh"), ht_bh},
                                               {QStringLiteral("_ht_bh"), ht_bh},
                                               {QStringLiteral("_jssj"), period.end},
                                               {QStringLiteral("ksrq"), period.start},
                                               {QStringLiteral("qsrq"), period.start.addDays(-1)}});
    QList<SpecMovement> out;
    out.reserve(r.rows.size());
    for (const QVariantList &cells : r.rows) {
        SpecMovement m;
        m.clgg_bh = intOf(cells[0]);
        m.clmc = textOf(cells[1]);
        m.clgg = textOf(cells[2]);
        m.rq = dateOf(cells[3]);
        m.cs = decimalOf(cells[4], 7);
        m.zjjg = decimalOf(cells[5], 7);
        m.sl = decimalOf(cells[6], 4);
        out.append(m);
    }
    return out;
}

// A return still being matched: `record` points into the caller's returns list, which must outlive
// the match, and `left` is the pieces not yet taken by a batch.
struct PendingReturn {
    const SpecMovement *record;
    Decimal left;
};

// The names and specifications of the result table hold 40 GBK bytes.
QString gbkText40(const QString &text)
{
    return gbk::truncateToBytes(text, 40);
}

SpecBatchRow rowOf(const SpecMovement &m)
{
    SpecBatchRow row;
    row.clmc = gbkText40(m.clmc);
    row.clgg = gbkText40(m.clgg);
    row.cs = m.cs;
    row.zjjg = m.zjjg;
    return row;
}

// The amount is price times units times days with no rounding; a price of 0.05 over 100 units for
// 10 days gives 50.
void charge(SpecBatchRow &row, const Decimal &zjjg, const Decimal &hj, int ts)
{
    row.zjjg = zjjg;
    row.hj = hj;
    row.ts = ts;
    row.fy = zjjg * hj * Decimal(ts);
}

// What each variant makes of a return taken from a batch and of a batch's pieces left.
struct Pricing {
    virtual ~Pricing() = default;
    virtual SpecBatchRow returnRow(const SpecMovement &batch, const SpecMovement &ret,
                                   const Decimal &take) const = 0;
    virtual void closeBatch(SpecBatchRow &row, const SpecMovement &batch,
                            const Decimal &left) const = 0;
};

// Returns are queued per specification in list order, so each batch takes from the oldest returns
// first. A batch of 10 facing returns of 4 and 8 takes 4 and then 6, and the remaining 2 wait for
// the next batch of that specification. Returns still left when the batches run out produce no
// row.
QList<SpecBatchRow> match(const Movements &movements, const Period &period, const Pricing &pricing)
{
    QHash<int, std::deque<PendingReturn>> returns;
    for (const SpecMovement &r : movements.returns)
        returns[r.clgg_bh].push_back({&r, r.sl});
    QList<SpecBatchRow> rows;
    for (const SpecMovement &batch : movements.batches) {
        // The head row is reached by index, since appending return rows can move the list's
        // storage and leave a reference dangling.
        const qsizetype at = rows.size();
        SpecBatchRow head = rowOf(batch);
        head.flrq = batch.rq;
        head.flsl = batch.sl;
        rows.append(head);
        Decimal left = batch.sl;
        std::deque<PendingReturn> &queue = returns[batch.clgg_bh];
        while (left > Decimal() && !queue.empty()) {
            PendingReturn &r = queue.front();
            const Decimal take = std::min(left, r.left);
            // A return before the start makes no row; it only lowers the pieces shown on the batch
            // row.
            if (r.record->rq >= period.start)
                rows.append(pricing.returnRow(batch, *r.record, take));
            else
                rows[at].flsl = *rows[at].flsl - take;
            left -= take;
            r.left -= take;
            if (r.left <= Decimal())
                queue.pop_front();
        }
        pricing.closeBatch(rows[at], batch, left);
    }
    // A batch wholly taken back before the start has nothing to show. A fraction of a piece
    // still charges, so only exact zeros go.
    rows.removeIf([](const SpecBatchRow &row) {
        return row.flsl.value_or(Decimal()).isZero() && row.slsl.value_or(Decimal()).isZero();
    });
    return rows;
}

struct LeasePricing : Pricing {
    Period period;
    explicit LeasePricing(const Period &p) : period(p) {}

    // The return is credited: its pieces and units are negative, counted from the return's day to
    // the end plus the return offset and one day.
    SpecBatchRow returnRow(const SpecMovement &, const SpecMovement &ret,
                           const Decimal &take) const override
    {
        SpecBatchRow row = rowOf(ret);
        row.slrq = ret.rq;
        row.slsl = -take;
        charge(row, ret.zjjg, -take * ret.cs,
               daysFrom(ret.rq, period.end) + period.offsets.ret + 1);
        return row;
    }
    void closeBatch(SpecBatchRow &row, const SpecMovement &batch,
                    const Decimal &left) const override
    {
        if (left > Decimal()) {
            row.jsrq = period.end;
            row.fssl = left;
        }
        // The batch row charges the pieces left after returns before the start, from its first
        // charged day to the end, and the returns in the period credit their part back.
        charge(row, batch.zjjg, *row.flsl * batch.cs, daysFrom(batch.flrq, period.end) + 1);
    }
};

struct SubleasePricing : Pricing {
    Period period;
    explicit SubleasePricing(const Period &p) : period(p) {}

    SpecBatchRow returnRow(const SpecMovement &batch, const SpecMovement &ret,
                           const Decimal &take) const override
    {
        SpecBatchRow row = rowOf(ret);
        row.slrq = ret.rq;
        row.slsl = take;
        // The return's day is taken with its offset, and the offset is added once more.
        const QDate shifted = ret.rq.addDays(period.offsets.ret);
        // If daysFrom gives 9 from the first day to the shifted return day and the return offset
        // is 1, the row charges 9 + 1 + 1 = 11 days.
        charge(row, ret.zjjg, take * ret.cs,
               daysFrom(batch.flrq, shifted) + 1 + period.offsets.ret);
        return row;
    }
    void closeBatch(SpecBatchRow &row, const SpecMovement &batch,
                    const Decimal &left) const override
    {
        // The batch row shows no price, and when no pieces are left its hj, ts and fy stay empty
        // because charge is not called.
        row.zjjg.reset();
        if (left > Decimal()) {
            row.jsrq = period.end;
            row.fssl = left;
            charge(row, batch.zjjg, left * batch.cs,
                   daysFrom(batch.flrq, period.end) + 1 + period.offsets.issue);
        }
    }
};

} // namespace

// Only neighbouring records merge, so the input must be ordered by specification and day. With the
// start on day 15 and offset 0, the record of day 14 and an issue on day 15 both get day 15 and
// first day 15, so they merge. With offset 1 the issue's first day becomes 16, so the two stay
// apart.
QList<SpecMovement> foldBatches(const QList<SpecMovement> &issues, const Period &period)
{
    QList<SpecMovement> batches;
    for (SpecMovement m : issues) {
        const QDate shifted = m.rq.addDays(period.offsets.issue);
        m.flrq = shifted < period.start ? period.start : shifted;
        m.rq = std::max(m.rq, period.start);
        // Issues of one specification that now share their days form one batch.
        if (!batches.isEmpty() && batches.last().clgg_bh == m.clgg_bh &&
            batches.last().rq == m.rq && batches.last().flrq == m.flrq)
            batches.last().sl += m.sl;
        else
            batches.append(m);
    }
    return batches;
}

Movements read(RemoteConnection &connection, int ht_bh, const Period &period, bool sublease)
{
    // The four statements are built once on first use; lease-out lists specifications in
    // descending order, sublease in ascending.
    static const QString leaseIssues =
        movementSql(QStringLiteral("fldzz"), QStringLiteral("fldmxz"), true);
    static const QString leaseReturns =
        movementSql(QStringLiteral("sldzz"), QStringLiteral("sldmxz"), true);
    static const QString subleaseIssues =
        movementSql(QStringLiteral("zrdzz"), QStringLiteral("zrdmxz"), false);
    static const QString subleaseReturns =
        movementSql(QStringLiteral("zrghdzz"), QStringLiteral("zrghdmxz"), false);
    Movements m;
    m.returns = readMovements(connection, sublease ? subleaseReturns : leaseReturns, ht_bh, period);
    m.batches = foldBatches(
        readMovements(connection, sublease ? subleaseIssues : leaseIssues, ht_bh, period), period);
    return m;
}

QList<SpecBatchRow> leaseRows(const Movements &movements, const Period &period)
{
    return match(movements, period, LeasePricing(period));
}

QList<SpecBatchRow> subleaseRows(const Movements &movements, const Period &period)
{
    return match(movements, period, SubleasePricing(period));
}

void repriceLease(QList<SpecBatchRow> &rows, const QDate &end, int dayAdjust, int minDays)
{
    // `batch` points at the last batch row seen, and the rows after it are its returns. While
    // walking, the batch's fssl counts the returned pieces, and settle turns that into the pieces
    // still out: a batch of 10 with returns of 3 and 4 ends with fssl 3. A return before any batch
    // gets 0 days, or minDays.
    SpecBatchRow *batch = nullptr;
    auto settle = [&batch] {
        if (batch)
            batch->fssl = *batch->flsl - batch->fssl.value_or(Decimal());
    };
    for (SpecBatchRow &row : rows) {
        if (row.isBatch()) {
            settle();
            batch = &row;
            // Counts what its return rows take until the next batch.
            row.fssl = Decimal();
            row.ts = daysFrom(row.flrq, end) + dayAdjust;
            continue;
        }
        const Decimal back = row.slsl->isNegative() ? -*row.slsl : *row.slsl;
        row.slsl = back;
        int ts = batch ? daysFrom(batch->flrq, row.slrq) + dayAdjust : 0;
        if (minDays > 0)
            ts = std::max(ts, minDays);
        row.ts = ts;
        if (batch)
            batch->fssl = *batch->fssl + back;
    }
    settle();
    // Once every batch is settled, batch rows charge their pieces still out and return rows their
    // returned pieces, each times the row's factor.
    for (SpecBatchRow &row : rows) {
        const Decimal pieces = row.isBatch() ? *row.fssl : *row.slsl;
        charge(row, row.zjjg.value_or(Decimal()), pieces * row.cs.value_or(Decimal()), *row.ts);
    }
}

// Sums whatever amounts the rows hold, so before roundFees the total is exact.
Decimal rentTotal(const QList<SpecBatchRow> &rows)
{
    Decimal total;
    for (const SpecBatchRow &row : rows)
        total += row.fy.value_or(Decimal());
    return total;
}

// Absent and zero amounts are left as they are; every other amount is rounded to two decimals.
void roundFees(QList<SpecBatchRow> &rows)
{
    for (SpecBatchRow &row : rows)
        if (row.fy && !row.fy->isZero())
            row.fy = RoundTo(*row.fy, -2);
}

} // namespace specbatches
