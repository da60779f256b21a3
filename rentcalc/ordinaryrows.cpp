#include "ordinaryrows.h"

#include "gbk.h"
#include "issuebatches.h"

namespace ordinaryrows
{

QString text20(const QString &text)
{
    return gbk::truncateToBytes(text, 20);
}

namespace
{

// A balance statement's rent row; the sublease form moves the figures to the other side.
OrdinaryRow rentRow(const MovementRow &m, bool onIssueSide, const QDate &date, int ts,
                    const Decimal &quantity, const Decimal &balance, bool withSpecification)
{
    OrdinaryRow row;
    row.clmc = text20(m.clmc);
    if (withSpecification) {
        row.jsdw = text20(m.jsdw);
        row.clgg = text20(m.clgg);
    }
    (onIssueSide ? row.flrq : row.slrq) = date;
    (onIssueSide ? row.flsl : row.slsl) = quantity;
    row.ssl = quantity;
    row.zjjg = m.zjjg;
    row.ts = ts;
    row.fy = quantity * (m.zjjg * Decimal(ts));
    row.ljsl = balance;
    return row;
}

} // namespace

QList<OrdinaryRow> balanceRows(const QList<MovementRow> &movements, const Period &period,
                               bool sublease)
{
    // The sublease form shows everything with the opposite sign and on the opposite side.
    const Decimal sign = sublease ? Decimal(-1) : Decimal(1);
    QList<OrdinaryRow> rows;
    QString previous;
    Decimal balance;
    for (const MovementRow &m : movements) {
        if (m.djlx != 1 && m.djlx != 2)
            continue;
        // Issues (and the opening row) move what went out less what came back; a return in
        // the period moves what came back.
        const Decimal moved = m.djlx == 1 ? m.fl - m.sl : -m.sl;
        balance = (m.clmc != previous ? Decimal() : balance) + sign * moved;
        previous = m.clmc;
        if (m.djlx == 1) {
            if (moved.isZero())
                continue;
            const bool opening = m.rq < period.start;
            const QDate date = opening ? period.start : m.rq;
            const int ts = opening ? daysFrom(period.start, period.end) + 1
                                   : daysFrom(m.rq, period.end) + period.offsets.issue + 1;
            rows.append(rentRow(m, !sublease, date, ts, sign * moved, balance, sublease));
        } else {
            const int ts = daysFrom(m.rq, period.end) + period.offsets.ret;
            rows.append(rentRow(m, sublease, m.rq, ts, sign * moved, balance, sublease));
        }
    }
    return rows;
}

namespace
{

OrdinaryRow fifoRow(const QString &name, const QDate &from, const QDate &to, const Decimal &qty,
                    const Decimal &price, int ts, bool charged)
{
    OrdinaryRow row;
    row.clmc = text20(name);
    row.flrq = from;
    row.slrq = to;
    row.slsl = qty;
    row.ssl = qty;
    row.zjjg = price;
    row.ts = ts;
    row.fy = charged ? qty * price * Decimal(ts) : Decimal();
    row.ljsl = Decimal();
    return row;
}

} // namespace

QList<OrdinaryRow> fifoRows(const QList<MovementRow> &movements, const Period &period,
                            bool sublease)
{
    const DayOffsets adj = period.offsets;
    IssueBatches batches;
    QList<OrdinaryRow> rows;
    for (const MovementRow &m : movements) {
        if (m.djlx == 1) {
            if (!(m.fl - m.sl).isZero())
                batches.append({m.clmc, m.rq, m.fl - m.sl, Decimal(), m.zjjg});
            continue;
        }
        if (m.djlx != 2)
            continue;
        for (const ReturnSlice &s : batches.matchReturnFifo(m.clmc, m.rq, m.sl, period.end)) {
            // What found no batch is shown negative, and so is never charged.
            const Decimal qty = s.matched ? s.qty : -s.qty;
            if (qty > Decimal())
                rows.append(fifoRow(m.clmc, s.fromDate, s.toDate, qty, m.zjjg,
                                    daysFrom(s.fromDate, s.toDate) + adj.issue, true));
            else
                rows.append(fifoRow(m.clmc + QStringLiteral("(多还)"), m.rq, period.end, qty,
                                    m.zjjg, daysFrom(m.rq, period.end) + adj.ret, false));
        }
    }
    for (const IssueBatch &b : batches.batches()) {
        if (b.isOpen())
            rows.append(fifoRow(b.material, b.date, period.end, b.qty - b.returnedQty, b.price,
                                daysFrom(b.date, period.end) + adj.ret, true));
    }
    // A sublease shows its rent rows with the signs of the balance statement's: material
    // taken in and its rent negative.
    if (sublease) {
        for (OrdinaryRow &row : rows) {
            row.slsl = -*row.slsl;
            row.ssl = -*row.ssl;
            row.fy = -*row.fy;
        }
    }
    return rows;
}

Decimal rentTotal(const QList<OrdinaryRow> &rows)
{
    Decimal total;
    for (const OrdinaryRow &row : rows)
        total += row.fy.value_or(Decimal());
    return total;
}

} // namespace ordinaryrows
