#pragma once

#include "decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The late-fee walk over a contract's billing cycles: every cycle of whole calendar months
// from the first bill falls due on a fixed day of the month after it and carries a late fee
// from that day to the settlement day; every receipt earns a credit at the same daily rate
// from its day to the settlement day. The statements that run it differ only in the rules
// below; the month amounts come from the caller (the contract's monthly fee ledger).
namespace latefeewalk
{

// What the walk reads of the contract.
struct Terms {
    QDate firstCycleStart; // the first bill; no cycle at all when invalid
    int cycleMonths = 1;
    Decimal dailyRate; // late fee per day, as a fraction
    int dueDay = 1;    // day of the month after a cycle on which the cycle falls due
    QDate raiseStart;  // first day of the rent increase; none when invalid
    Decimal raiseRate; // the increase as a fraction of the month's rent
};

// The fees of calendar months.
class MonthAmounts
{
public:
    virtual ~MonthAmounts() = default;
    virtual Decimal monthTotal(int year, int month) const = 0;
    virtual Decimal monthRent(int year, int month) const = 0;
};

// A receipt with the sign the walk credits it with: money received negative.
struct Receipt {
    QDate date;
    Decimal amount;
};

enum class CycleBound {
    ThroughSettlementDay, // a cycle starting on the settlement day is still walked
    BeforeSettlementDay,
};
enum class ChargeRule {
    NonZero,  // a cycle whose charges are not 0 carries a late fee
    Positive, // only a cycle that charges more than 0
    Always,   // every cycle, a negative one carrying a negative fee
};

struct Rules {
    CycleBound bound = CycleBound::ThroughSettlementDay;
    ChargeRule charge = ChargeRule::NonZero;
};

// A calendar month a cycle counted, with the day it was judged by for the rent increase:
// the cycle's start for its first month, the month's first day for every other.
struct MonthVisit {
    int year = 0;
    int month = 0;
    QDate day;
};

// The rent increase of a month the walk visits: its rent times the rate once the day it was
// judged by has reached the increase's first day, rounded to 1/10000; else 0.
Decimal monthRaise(const Terms &terms, const MonthAmounts &months, const MonthVisit &visit);

struct Cycle {
    QDate start;
    QDate end; // the last day of its last month, or the settlement day
    Decimal charges;
    QDate due;
    int days = 0; // late days, 0 when the cycle falls due after the settlement day
    Decimal fee;
    QList<MonthVisit> months;
};

struct Credit {
    Receipt receipt;
    int days = 0;
    Decimal credit;
};

// Every amount in fixed point with four decimals, each product rounded to 1/10000 (ties to
// even) as it is added.
struct Walk {
    QList<Cycle> cycles;
    QList<Credit> credits;
    Decimal charges;  // the cycles' charges
    Decimal lateFees; // the cycles' fees
    Decimal receipts;
    Decimal receiptCredit;

    Decimal owed() const { return charges + lateFees + receipts + receiptCredit; }
};

// A receipt as stored (`jf`): its kind `fy_lx` and its direction `szfs` (1 money in, 2 money
// out, 0 when empty).
struct ReceiptRow {
    QDate date;
    int kind = 0;
    int direction = 0;
    Decimal amount;
};

enum class ReceiptSign {
    InNegativeOutPositive,    // money in −, money out +, no direction counts 0
    InNegativeOtherPositive,  // money in −, anything else +
    OutPositiveOtherNegative, // money out +, anything else (no direction too) −
};

// Which receipts a walk credits and with which sign.
struct ReceiptRules {
    QList<int> kinds;
    ReceiptSign sign = ReceiptSign::InNegativeOtherPositive;
};

// The rent increase a visited month adds to its cycle: the month's rent times the rate, to
// 1/10000, when the month was judged on or after the increase's first day; else 0.
Decimal monthRaise(const Terms &terms, const MonthAmounts &months, const MonthVisit &visit);

// The rules of each statement that runs the walk.
struct Variant {
    Rules rules;
    ReceiptRules receipts;
};
Variant penaltyDetail();       // the late-payment penalty of one contract, row by row
Variant arrearsSummary();      // the arrears summary of several contracts
Variant finalSettlement();     // the final settlement statement
Variant statementArrears();    // the arrears text of the rent statement by material name
Variant contractOverview();    // the penalty account of the contract business overview
Variant leaseCostStatistics(); // the amount receivable of the lease cost statistics

// The receipts of `rows` the rules count, signed, in their order; those dated after the
// settlement day are left out.
QList<Receipt> countedReceipts(const QList<ReceiptRow> &rows, const ReceiptRules &rules,
                               const QDate &settlement);

// The words of the refusal of a cycle below one month, which would never advance.
QString cycleRefusal();
// The same refusal, naming the contract it stops.
QString cycleRefusal(const QString &contractNumber);

// The walk up to the settlement day `settlement`; nothing when the cycle is shorter than
// one month. A receipt dated after the settlement day earns nothing and is left out.
std::optional<Walk> walk(const Terms &terms, const MonthAmounts &months,
                         const QList<Receipt> &receipts, const QDate &settlement,
                         const Rules &rules);

} // namespace latefeewalk
