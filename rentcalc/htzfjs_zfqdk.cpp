/*
 * A monthly netting statement with minimum lease days. rentRows passes the header's zlztts and the
 * member batches to rentRowsWithMinimum. That function raises short issue rows to the minimum,
 * records each issue as a batch and matches each return first in first out against the batches.
 * Each matched slice becomes its own credit row, with days from creditedDays.
 */
#include "htzfjs_zfqdk.h"

#include "rentvalues.h"

using nettingrows::RentLine;

THtzfjs_zfqdK::THtzfjs_zfqdK(RemoteConnection &connection, ArrearsLedgerFactory ledger)
    : NettingStatement(connection, HeaderVariant::WithRaiseAndMinDays, std::move(ledger), false,
                       false)
{
}

int THtzfjs_zfqdK::creditedDays(const QDate &from, const QDate &to, const QDate &end, int minDays,
                                int returnOffset)
{
    // For example, take minDays 10 and daysFrom(from, end) 30. A return with daysFrom(from, to) 4
    // gives 10 >= 5, so it is credited 30 - 10 + offset. A piece whose minimum reaches past the
    // period end is credited nothing.
    if (minDays >= daysFrom(from, end) + 1)
        return 0;
    if (minDays >= std::abs(daysFrom(from, to) + 1))
        return daysFrom(from, end) - minDays + returnOffset;
    return daysFrom(to, end) + returnOffset;
}

QList<NettingRow> THtzfjs_zfqdK::rentRowsWithMinimum(const QList<MovementRow> &movements,
                                                     const nettingrows::Period &period,
                                                     bool sublease, int minDays,
                                                     IssueBatches &batches)
{
    const nettingrows::RentStyle style{false, false};
    batches.clear();
    QList<NettingRow> rows;
    for (const MovementRow &m : movements) {
        auto line = nettingrows::rentLine(m, period, sublease, style);
        if (!line)
            continue;
        if (line->kind != RentLine::Return) {
            // An issue under the minimum is charged the minimum days and priced again from them.
            if (minDays > 0 && *line->row.ts < minDays) {
                line->row.ts = minDays;
                nettingrows::price(line->row);
            }
            rows.append(line->row);
            // Every issue becomes a batch with nothing returned yet, including the issues whose
            // days were raised.
            batches.append({m.clmc, line->from, line->qty, Decimal(), m.zjjg});
            continue;
        }
        if (minDays <= 0) {
            rows.append(line->row);
            continue;
        }
        // A return credits the lease-out with a negative quantity; material sent back under a
        // sublease is positive.
        const Decimal sign = sublease ? Decimal(1) : Decimal(-1);
        for (const ReturnSlice &s : batches.matchReturnFifo(m.clmc, m.rq, line->qty, period.end)) {
            NettingRow row = line->row;
            row.Frq = rentvalues::spanText(s.fromDate, s.toDate);
            row.sl = sign * s.qty;
            row.ts = creditedDays(s.fromDate, s.toDate, period.end, minDays, period.offsets.ret);
            nettingrows::price(row);
            rows.append(row);
        }
    }
    return rows;
}

QList<NettingRow> THtzfjs_zfqdK::rentRows(const QList<MovementRow> &movements,
                                          const nettingrows::Period &period, bool sublease)
{
    return rentRowsWithMinimum(movements, period, sublease, header().zlztts, m_batches);
}
