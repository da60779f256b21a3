/*
 * Walks a contract's months from its first bill, splitting each month's available receipts between
 * rent and other fees by the rent's share. Whatever stays unpaid, or is left over, carries into
 * the next month. Every amount it keeps passes through stored, so each month's figures are held
 * with four decimals.
 */
#include "businessfeewalk.h"

namespace businessfee
{

namespace
{

constexpr int MoneyScale = 4;

Decimal smaller(const Decimal &a, const Decimal &b)
{
    return a < b ? a : b;
}

// What is left of an amount owed after a payment towards it; never below 0.
Decimal unpaid(const Decimal &owed, const Decimal &paid)
{
    return owed > paid ? owed - paid : Decimal();
}

} // namespace

Decimal stored(const Decimal &amount)
{
    return amount.withScale(MoneyScale);
}

Decimal rentShare(const Decimal &rent, const Decimal &fees)
{
    // For example, rent 30 and fees 70 give owed 100: 300000 × 100 / 1000000 = 30 units at scale
    // 2, so the share is 0.30.
    const Decimal owed = stored(fees + rent);
    if (rent.isZero() || owed.isZero())
        return Decimal::fromUnits(0, 2);
    // Integer division of the scaled amounts cuts toward zero, as the share is cut, never
    // rounded: 0.2999 stays 0.29 where a binary double could make it 0.28 or 0.30.
    return Decimal::fromUnits(stored(rent).units() * 100 / owed.units(), 2);
}

Walk walk(const QDate &firstBill, const QDate &end, const FeeMonths &months,
          const MonthReceipts &receipts, const Decimal &rate, Variant variant)
{
    Walk w;
    if (!firstBill.isValid() || !end.isValid())
        return w;
    const auto walked = [&](const QDate &day) {
        // With end on 1 March, Statement stops after February, while YearSummary also walks March.
        return variant == Variant::Statement ? day < end : day <= end;
    };
    Decimal carriedRent, carriedFees, surplus;
    // After the first pass the day moves to the first of the next month, so a first bill on 31
    // January still reaches 1 February rather than a clamped day.
    for (QDate day = firstBill; walked(day); day = QDate(day.year(), day.month(), 1).addMonths(1)) {
        Month m;
        m.year = day.year();
        m.month = day.month();
        // This is overwritten each month, so after the loop it holds the last month's opening
        // surplus.
        w.surplusCarriedIn = surplus;
        m.monthRent = stored(months.rent(m.year, m.month));
        m.rent = stored(m.monthRent + carriedRent);
        m.fees = stored(months.sundryFees(m.year, m.month) + carriedFees +
                        months.trade(m.year, m.month));
        m.available = stored(receipts.value({m.year, m.month}) + w.surplusCarriedIn);
        // In the year summary, a month with nothing or a net repayment available takes the else
        // branch. There its whole R and F carry on and the surplus is left unchanged.
        m.allotted = variant == Variant::Statement || m.available > Decimal();
        if (m.allotted) {
            m.share = rentShare(m.rent, m.fees);
            // Both parts come from the whole available sum. With P 100, R 30, F 70 and k 0.30, 30
            // goes to rent and 70 to fees, nothing carries and no surplus remains.
            const Decimal rentPart = stored(m.available * m.share);
            const Decimal feePart = stored(m.available * (Decimal(1) - m.share));
            m.toRent = smaller(rentPart, m.rent);
            carriedRent = unpaid(m.rent, rentPart);
            carriedFees = unpaid(m.fees, feePart);
            // Only what exceeds R + F becomes surplus for the next month.
            surplus = unpaid(m.available, m.rent + m.fees);
            // The fee is taken on toRent, which is capped at R, so receipts beyond the rent owed
            // earn no fee.
            m.fee = stored(rate * m.toRent);
        } else {
            carriedRent = m.rent;
            carriedFees = m.fees;
        }
        m.carriedRent = carriedRent;
        m.carriedFees = carriedFees;
        m.surplus = surplus;
        w.rent = m.rent;
        w.fees = m.fees;
        w.months << m;
    }
    // The overall share is recomputed from the last walked month's R and F.
    w.share = rentShare(w.rent, w.fees);
    return w;
}

} // namespace businessfee
