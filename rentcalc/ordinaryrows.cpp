#include "ordinaryrows.h"

#include "gbk.h"

#include <QHash>
#include <vector>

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

// One issue batch: what went out on a day, and how much of it has been settled by returns.
struct IssueBatch {
    QString material;
    QDate date;
    Decimal qty;
    Decimal returnedQty;
    Decimal price;

    bool isOpen() const { return qty > returnedQty; }
};

// One part of a return: settled against a batch (quantity above 0), or finding none.
struct ReturnSlice {
    QDate fromDate;
    QDate toDate;
    Decimal qty;
};

class IssueBatches
{
public:
    void append(const IssueBatch &batch)
    {
        Material &m = m_byName[batch.material];
        m.indexes.push_back(int(m_batches.size()));
        m_batches.push_back(batch);
    }

    // Settles a return of `qty` on `returned` against the open batches of its material name,
    // oldest first. The walk reads the movements by name and date, so no batch of the name is
    // dated after the return; fully settled batches are passed over once and for all.
    QList<ReturnSlice> matchReturnFifo(const QString &material, const QDate &returned, Decimal qty,
                                       const QDate &periodEnd)
    {
        QList<ReturnSlice> slices;
        Material &m = m_byName[material];
        if (!m.indexes.empty()) {
            if (returned < m_batches[size_t(m.indexes.front())].date)
                return {{returned, returned, qty}};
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
                if (i == m.firstOpen)
                    ++m.firstOpen;
                continue;
            }
            const Decimal open = b.qty - b.returnedQty;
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
        slices.append({returned, periodEnd, -qty});
        return slices;
    }

    const std::vector<IssueBatch> &batches() const { return m_batches; }

private:
    struct Material {
        std::vector<int> indexes;
        size_t firstOpen = 0;
    };
    std::vector<IssueBatch> m_batches;
    QHash<QString, Material> m_byName;
};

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
            if (s.qty > Decimal())
                rows.append(fifoRow(m.clmc, s.fromDate, s.toDate, s.qty, m.zjjg,
                                    daysFrom(s.fromDate, s.toDate) + adj.issue, true));
            else
                rows.append(fifoRow(m.clmc + QStringLiteral("(多还)"), m.rq, period.end, s.qty,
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
