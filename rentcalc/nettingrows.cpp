/*
 * Turns movement rows into priced rent rows of the netting statement, and supplies the helpers
 * that truncate texts and total amounts. rentLine picks the kind, first day, day count and signed
 * quantity of a movement; price then multiplies these into fy and ljfy.
 */
#include "nettingrows.h"

#include "gbk.h"
#include "rentvalues.h"

namespace nettingrows
{

QString text20(const QString &text)
{
    return gbk::truncateToBytes(text, 20);
}

QString text40(const QString &text)
{
    return gbk::truncateToBytes(text, 40);
}

void price(NettingRow &row)
{
    // A missing day count, price or quantity counts as zero, so a row lacking any of them is
    // priced at 0.
    row.fy =
        Decimal(row.ts.value_or(0)) * row.zjjg.value_or(Decimal()) * row.sl.value_or(Decimal());
    row.ljfy = row.fy;
}

std::optional<RentLine> rentLine(const MovementRow &m, const Period &period, bool sublease,
                                 const RentStyle &style)
{
    RentLine line;
    NettingRow &row = line.row;
    row.clmc = text40(m.clmc);
    row.jsdw = text20(m.jsdw);
    row.zjjg = m.zjjg;
    const QDate end = period.end;
    if (m.djlx == 1) {
        line.qty = m.fl - m.sl;
        // If the issues and returns of a day cancel out, there is no row.
        if (line.qty.isZero())
            return std::nullopt;
        // The query dates every movement before the period on the day before its start, so such a
        // row is the opening balance.
        const bool opening = m.rq < period.start;
        line.kind = opening ? RentLine::Opening : RentLine::Issue;
        line.from = opening ? period.start : m.rq;
        row.XM = sublease ? QStringLiteral("1.收料") : QStringLiteral("1.发料");
        row.Frq = rentvalues::dateText(line.from) +
                  (opening ? QStringLiteral("(上)") : QStringLiteral(" "));
        // Issues always add the issue-day offset; the opening row adds it only when the style asks
        // for it and the contract is a lease-out.
        const bool offset = !opening || (style.openingWithIssueOffset && !sublease);
        row.ts = daysFrom(line.from, end) + (offset ? period.offsets.issue : 0) + 1;
        // Material taken in on a sublease is entered as a negative quantity.
        row.sl = sublease ? -line.qty : line.qty;
    } else if (m.djlx == 2) {
        line.kind = RentLine::Return;
        line.qty = m.sl;
        line.from = m.rq;
        row.XM = sublease ? QStringLiteral("2.发料") : QStringLiteral("2.收料");
        const bool blank = sublease && style.subleaseReturnTrailingBlank;
        row.Frq = rentvalues::dateText(m.rq) + (blank ? QStringLiteral(" ") : QString());
        // Returns add the return-day offset and, unlike issues, no extra day.
        row.ts = daysFrom(m.rq, end) + period.offsets.ret;
        // A lease-out return is negative, so its days credit rent; material sent back on a
        // sublease stays positive.
        row.sl = sublease ? line.qty : -line.qty;
    } else {
        return std::nullopt;
    }
    price(row);
    return line;
}

QList<NettingRow> rentRows(const QList<MovementRow> &movements, const Period &period, bool sublease)
{
    QList<NettingRow> rows;
    rows.reserve(movements.size());
    for (const MovementRow &m : movements) {
        if (const auto line = rentLine(m, period, sublease))
            rows.append(line->row);
    }
    return rows;
}

Decimal total(const QList<NettingRow> &rows)
{
    Decimal sum;
    for (const NettingRow &row : rows)
        sum += row.fy;
    return sum;
}

} // namespace nettingrows
