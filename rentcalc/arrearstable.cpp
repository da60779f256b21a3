/*
 * Builds the arrears summary's rows: contracts reads the picked contracts, unreadableFigures names
 * the bills whose figures do not read, and row settles one contract's ledger through
 * settledLedger, then walks the months it visited, summing the charges by kind. Two Kinds sums
 * feed the row, one for the settlement month and one for every month walked; receipts, deposits
 * and late fees come from the walk and the stored receipts.
 */
#include "arrearstable.h"

#include "arrearssummary.h"
#include "billfigures.h"
#include "boundlist.h"
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "latefeewalk.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;

namespace arrearstable
{

namespace
{

// A month's charges by the kinds the summary shows.
struct Kinds {
    Decimal rent; // with the suspension credits
    Decimal sundry;
    Decimal raise;
    Decimal trade;

    // Adds kind by kind, so a summed total equals the sum of the monthly totals.
    Kinds &operator+=(const Kinds &o)
    {
        rent += o.rent;
        sundry += o.sundry;
        raise += o.raise;
        trade += o.trade;
        return *this;
    }
    Decimal total() const { return rent + sundry + raise + trade; }
};

Kinds monthKinds(const THtzfjs &ledger, const latefeewalk::Terms &terms,
                 const latefeewalk::MonthVisit &m)
{
    // Ledger amounts are turned to Decimal here; the raise alone is worked out by the walk's terms
    // rather than read from the ledger.
    return {(ledger.GetMonthRent(m.year, m.month) + ledger.GetMonthSuspension(m.year, m.month))
                .toDecimal(),
            ledger.GetMonthSundryFees(m.year, m.month).toDecimal(),
            latefeewalk::monthRaise(terms, LedgerMonths(ledger), m),
            ledger.GetMonthTrade(m.year, m.month).toDecimal()};
}

Decimal sumOf(const QList<latefeewalk::Receipt> &receipts)
{
    Decimal sum;
    for (const latefeewalk::Receipt &r : receipts)
        sum += r.amount;
    return sum;
}

} // namespace

QList<Contract> contracts(RemoteConnection &connection, const QStringList &numbers)
{
    // No numbers: no query and an empty list.
    if (numbers.isEmpty())
        return {};
    SqlParams params;
    const QString markers = boundList(numbers, QStringLiteral("htbh"), params);
    // The join drops a contract without a terms row in htzl; each picked number is a bound marker,
    // never text of the statement.
    const ResultSet r = connection.query(
        QStringLiteral(
            "select k.htlx,k.ht_bh,k.gcmc,k.gcdz,khdabh,k.htbh,k.lxdh from htkzb k,htzl h "
            "where h.ht_bh=k.ht_bh and k.htbh in (%1) order by htbh")
            .arg(markers),
        params);
    QList<Contract> out;
    for (int i = 0; i < r.rows.size(); ++i)
        out.append(
            {intOf(r.value(i, QStringLiteral("htlx"))), intOf(r.value(i, QStringLiteral("ht_bh"))),
             textOf(r.value(i, QStringLiteral("gcmc"))), textOf(r.value(i, QStringLiteral("gcdz"))),
             textOf(r.value(i, QStringLiteral("khdabh"))),
             textOf(r.value(i, QStringLiteral("htbh"))),
             textOf(r.value(i, QStringLiteral("lxdh")))});
    return out;
}

QList<int> numbersOf(const QList<Contract> &contracts)
{
    QList<int> out;
    for (const Contract &c : contracts)
        out.append(c.ht_bh);
    return out;
}

QString unreadableFigures(RemoteConnection &connection, const QList<Contract> &contracts)
{
    QStringList named;
    for (const Contract &c : contracts)
        named << billfigures::unreadableBills(
            connection, {billfigures::rentTables(billfigures::ledgerReads(true)), c.ht_bh, 0});
    // The bills of every contract go into one message; empty when every figure reads.
    return named.isEmpty() ? QString() : billfigures::unreadableMessage(named);
}

std::optional<Row> row(THtzfjs &ledger, const Contract &contract, const QDate &settlement,
                       const QList<latefeewalk::ReceiptRow> &receipts, QString *refusal)
{
    const auto settled = settledLedger(ledger, receipts, contract.ht_bh, contract.htbh, settlement,
                                       true, latefeewalk::arrearsSummary(), refusal);
    if (!settled)
        return std::nullopt;
    const latefeewalk::Terms &terms = settled->terms;
    const latefeewalk::Walk &walk = settled->walk;
    Kinds month, toDate;
    // Every month the walk visits adds to the to-date sums; only the one in the settlement's year
    // and month also adds to the month's.
    for (const latefeewalk::Cycle &c : walk.cycles) {
        for (const latefeewalk::MonthVisit &m : c.months) {
            const Kinds k = monthKinds(ledger, terms, m);
            toDate += k;
            if (m.year == settlement.year() && m.month == settlement.month())
                month += k;
        }
    }
    // Receipts of kinds 2 and 3, counted with received money negative; their sum up to the
    // settlement day is the deposit held, ysyj.
    const latefeewalk::ReceiptRules deposits{{2, 3},
                                             latefeewalk::ReceiptSign::InNegativeOtherPositive};
    Row r;
    r.htbh = contract.htbh;
    r.khmc = ledger.GetCustomerName();
    r.zlqx = spanText(ledger.GetLeaseStart(), ledger.GetLeaseEnd());
    r.jsrq = settlement;
    r.zf = month.rent;
    r.xlf = month.sundry;
    r.Itzzf = month.raise;
    r.byqt = month.trade;
    r.xj = month.total();
    r.ljzf = toDate.rent;
    r.lixlf = toDate.sundry;
    r.jtzzf = toDate.raise;
    r.qt = toDate.trade;
    r.ljzh = toDate.total();
    r.yszf = walk.receipts;
    // Receipts are negative, so adding them subtracts: 1000 charged and 600 received give ljzh
    // 1000, yszf -600, cqzf 400.
    r.cqzf = r.ljzh + r.yszf;
    r.ysyj = sumOf(latefeewalk::countedReceipts(receipts, deposits, settlement));
    r.czzf = ledger.GetStorageRent().toDecimal();
    // The same late fees plus credit that rowsOf shows as its late-fee row.
    r.wyj = walk.lateFees + walk.receiptCredit;
    r.gddz = contract.gcmc;
    r.gsdz = contract.gcdz;
    return r;
}

} // namespace arrearstable
