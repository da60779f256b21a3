/*
 * Computes late fees by settlement cycle. walk cuts time from the first cycle start into cycles of
 * cycleMonths calendar months, capped at the settlement day. For each cycle it sums the month
 * amounts and raises, and charges a daily-rate fee from the due day through settlement when the
 * charge rule allows. Each receipt up to settlement earns a credit at the same rate for its days
 * to settlement. The Variant functions pick the cycle bound, charge rule, receipt kinds and sign,
 * and countedReceipts filters and signs the receipt rows.
 */
#include "latefeewalk.h"

#include <algorithm>

namespace latefeewalk
{

namespace
{

// Raises, fees and credits are each rounded to four decimal places.
constexpr int Places = 4;

QDate firstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

// Day `day` of the month, kept inside the month.
QDate dayOfMonth(const QDate &firstDay, int day)
{
    // Day 31 in a 28-day February clamps to 28 Feb, and day 0 clamps to the 1st.
    return firstDay.addDays(std::clamp(day, 1, firstDay.daysInMonth()) - 1);
}

bool charged(const Decimal &amount, ChargeRule rule)
{
    switch (rule) {
    case ChargeRule::NonZero:
        return !amount.isZero();
    case ChargeRule::Positive:
        return amount > Decimal();
    case ChargeRule::Always:
        return true;
    }
    return false;
}

// The cycle from `start`: its calendar months, the first counted from `start` itself and
// every later one from its first day.
Cycle cycleFrom(const QDate &start, const Terms &terms, const MonthAmounts &months,
                const QDate &settlement)
{
    Cycle c{start, {}, {}, {}, 0, {}, {}};
    QDate m = start;
    // With start 15 Jan and 3 months, the cycle visits 15 Jan, 1 Feb and 1 Mar and ends on 31 Mar,
    // or earlier at settlement. Its due day falls in April.
    for (int i = 0; i < terms.cycleMonths && m <= settlement; ++i) {
        c.months.append({m.year(), m.month(), m});
        c.charges +=
            months.monthTotal(m.year(), m.month()) + monthRaise(terms, months, c.months.last());
        m = firstOfMonth(m).addMonths(1);
    }
    c.end = std::min(firstOfMonth(start).addMonths(terms.cycleMonths).addDays(-1), settlement);
    c.due = dayOfMonth(firstOfMonth(c.end).addMonths(1), terms.dueDay);
    return c;
}

Decimal signedAmount(const ReceiptRow &r, ReceiptSign sign)
{
    switch (sign) {
    case ReceiptSign::InNegativeOutPositive:
        // Direction 1 counts negative and 2 positive; any other direction counts 0 in this sign.
        return r.direction == 1 ? -r.amount : (r.direction == 2 ? r.amount : Decimal());
    case ReceiptSign::InNegativeOtherPositive:
        return r.direction == 1 ? -r.amount : r.amount;
    case ReceiptSign::OutPositiveOtherNegative:
        return r.direction == 2 ? r.amount : -r.amount;
    }
    return {};
}

} // namespace

Decimal monthRaise(const Terms &terms, const MonthAmounts &months, const MonthVisit &visit)
{
    // No raise applies when no raise start is set or the month is visited before it.
    if (!terms.raiseStart.isValid() || visit.day < terms.raiseStart)
        return {};
    return (months.monthRent(visit.year, visit.month) * terms.raiseRate).rounded(Places);
}

Variant penaltyDetail()
{
    return {{CycleBound::BeforeSettlementDay, ChargeRule::Positive},
            {{1}, ReceiptSign::InNegativeOutPositive}};
}

Variant arrearsSummary()
{
    return {{CycleBound::ThroughSettlementDay, ChargeRule::Positive},
            {{1, 6, 7, 8}, ReceiptSign::InNegativeOtherPositive}};
}

Variant finalSettlement()
{
    return {{CycleBound::BeforeSettlementDay, ChargeRule::Always},
            {{1, 6, 7, 8}, ReceiptSign::InNegativeOtherPositive}};
}

Variant statementArrears()
{
    return {{CycleBound::ThroughSettlementDay, ChargeRule::Positive},
            {{1}, ReceiptSign::OutPositiveOtherNegative}};
}

Variant contractOverview()
{
    return {{CycleBound::BeforeSettlementDay, ChargeRule::Positive},
            {{1}, ReceiptSign::OutPositiveOtherNegative}};
}

// The lease cost statistics walk through the settlement day and credit rent and discounts
// exactly as the arrears summary does; a statement of their own, so either may change alone.
Variant leaseCostStatistics()
{
    return arrearsSummary();
}

QList<Receipt> countedReceipts(const QList<ReceiptRow> &rows, const ReceiptRules &rules,
                               const QDate &settlement)
{
    QList<Receipt> out;
    for (const ReceiptRow &r : rows) {
        if (r.date > settlement || !rules.kinds.contains(r.kind))
            continue;
        out.append({r.date, signedAmount(r, rules.sign)});
    }
    return out;
}

QString cycleRefusal()
{
    return QStringLiteral(
        "合同的结算周期小于1个月，无法按结算周期计算滞纳金，请先修改合同的结算周期！");
}

QString cycleRefusal(const QString &contractNumber)
{
    return contractNumber + QStringLiteral("：") + cycleRefusal();
}

std::optional<Walk> walk(const Terms &terms, const MonthAmounts &months,
                         const QList<Receipt> &receipts, const QDate &settlement,
                         const Rules &rules)
{
    if (terms.cycleMonths < 1)
        return std::nullopt;
    Walk w;
    const bool through = rules.bound == CycleBound::ThroughSettlementDay;
    // Under ThroughSettlementDay a cycle starting on the settlement day is still walked.
    for (QDate s = terms.firstCycleStart;
         s.isValid() && (through ? s <= settlement : s < settlement);) {
        Cycle c = cycleFrom(s, terms, months, settlement);
        if (charged(c.charges, rules.charge) && c.due <= settlement) {
            // Both ends count: a due day of 10 Apr and settlement on 19 Apr give 10 days.
            c.days = int(c.due.daysTo(settlement)) + 1;
            c.fee = (Decimal(c.days) * c.charges * terms.dailyRate).rounded(Places);
        }
        w.charges += c.charges;
        w.lateFees += c.fee;
        // A cycle's end never passes settlement, so the next start eventually fails the loop test.
        s = c.end.addDays(1);
        w.cycles.append(c);
    }
    for (const Receipt &r : receipts) {
        if (r.date > settlement)
            continue;
        // Unlike the cycle days, a receipt on the settlement day counts 0 days and earns no
        // credit.
        Credit c{r, int(r.date.daysTo(settlement)), {}};
        c.credit = (Decimal(c.days) * terms.dailyRate * r.amount).rounded(Places);
        w.receipts += r.amount;
        w.receiptCredit += c.credit;
        w.credits.append(c);
    }
    return w;
}

} // namespace latefeewalk
