#pragma once

#include "decimal.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QPair>

// The business fee of a salesperson on one contract: month by month from the contract's
// first bill, the month's rent receipts (with any surplus carried in) are split between the
// rent and the other fees owed, in proportion to what is owed; what is not paid carries into
// the next month, and the fee is the contract's rate times the receipts allotted to rent.
// No database and no widgets: the months come from the caller.
namespace businessfee
{

// What a contract owes month by month (the monthly fee ledger in the windows).
class FeeMonths
{
public:
    virtual ~FeeMonths() = default;
    virtual Decimal rent(int year, int month) const = 0;
    virtual Decimal sundryFees(int year, int month) const = 0;
    virtual Decimal trade(int year, int month) const = 0;
};

// Rent receipts summed by calendar month, keyed by (year, month): no two years share a cell.
using MonthReceipts = QMap<QPair<int, int>, Decimal>;

enum class Variant {
    // The statement of one salesperson: months before the settlement day, every one allotted.
    Statement,
    // The year summary: every month through the settlement day's; a month without receipts
    // available allots nothing and carries all it owes.
    YearSummary,
};

// One walked month; amounts with four decimals.
struct Month {
    int year = 0;
    int month = 0;
    Decimal monthRent;    // the month's own rent
    Decimal rent;         // R: the month's rent with unpaid rent carried in
    Decimal fees;         // F: the month's other fees and trade with unpaid fees carried in
    Decimal share;        // k: the rent's share of the receipts, two decimals cut
    Decimal available;    // P: the month's receipts with the surplus carried in
    bool allotted = true; // false: nothing available, nothing allotted
    Decimal toRent;       // receipts allotted to rent, at most R
    Decimal carriedRent;  // CR, into the next month
    Decimal carriedFees;  // CF
    Decimal surplus;      // S
    Decimal fee;          // rate × the receipts allotted to rent
};

struct Walk {
    QList<Month> months;
    Decimal rent;             // R of the last walked month
    Decimal fees;             // F of the last walked month
    Decimal share;            // k of those
    Decimal surplusCarriedIn; // the surplus the last walked month started with (S0)
};

// k: 0 when the rent is 0 or nothing is owed at all; otherwise rent / (fees + rent) cut (not
// rounded) to two decimals, toward zero.
Decimal rentShare(const Decimal &rent, const Decimal &fees);

// An amount with four decimals, ties to even: every figure the walk keeps.
Decimal stored(const Decimal &amount);

// The walk from the month of `firstBill` to the settlement day `end`. `rate` is the
// contract's business-fee rate as stored (0.05 = 5 %).
Walk walk(const QDate &firstBill, const QDate &end, const FeeMonths &months,
          const MonthReceipts &receipts, const Decimal &rate, Variant variant);

} // namespace businessfee
