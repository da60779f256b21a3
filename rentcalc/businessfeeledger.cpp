/*
 * Feeds the business-fee walk from the database and the monthly fee ledger. LedgerFeeMonths reads
 * each month's rent, sundry fees and trade out of a THtzfjs that calculateLedger has already
 * worked out. The receipt readers sum the `jf` rent receipts per contract and calendar month.
 * calculateLedger sets the period, the start at the first bill and the reading of receipts before
 * it calculates, so those settings decide which months the ledger holds.
 */
#include "businessfeeledger.h"

#include "htzfjs.h"
#include "remoteconnection.h"
#include "rentvalues.h"

namespace businessfee
{

Decimal LedgerFeeMonths::rent(int year, int month) const
{
    return m_ledger.GetMonthRent(year, month).toDecimal();
}

Decimal LedgerFeeMonths::sundryFees(int year, int month) const
{
    return m_ledger.GetMonthSundryFees(year, month).toDecimal();
}

Decimal LedgerFeeMonths::trade(int year, int month) const
{
    return m_ledger.GetMonthTrade(year, month).toDecimal();
}

namespace
{

// The receipt's day may hold a time: the settlement day counts whole. The months are told
// apart here, so no two years ever share a sum.
QHash<int, MonthReceipts> receiptsOf(RemoteConnection &connection, const QString &contracts,
                                     SqlParams params, const QDate &end)
{
    // The bound is the day after `end`, compared with a strict less-than. For example, end
    // 2024-03-31 binds 2024-04-01, so a receipt stamped 2024-03-31 15:30 still counts.
    params.insert(QStringLiteral("_after"), end.addDays(1));
    const ResultSet r = connection.query(
        QStringLiteral("select ht_bh,jfrq,szfs,fy from jf where fy_lx=1 and jfrq<:_after") +
            contracts,
        params);
    QHash<int, MonthReceipts> sums;
    for (int i = 0; i < r.rows.size(); ++i) {
        const QDate day = rentvalues::dateOf(r.value(i, QStringLiteral("jfrq")));
        const Decimal fy = rentvalues::decimalOf(r.value(i, QStringLiteral("fy")), 4);
        const bool paidOut = rentvalues::intOf(r.value(i, QStringLiteral("szfs"))) == 2;
        // The result is keyed first by contract, then by (year, month). A row with szfs 2
        // subtracts, so a 100 receipt and a 30 repayment in one month leave 70.
        sums[rentvalues::intOf(r.value(i, QStringLiteral("ht_bh")))][{day.year(), day.month()}] +=
            paidOut ? -fy : fy;
    }
    return sums;
}

} // namespace

MonthReceipts rentReceipts(RemoteConnection &connection, int ht_bh, const QDate &end)
{
    // `contracts` is appended after the date condition, hence its leading " and". `.value` gives
    // an empty map when the contract has no receipts.
    return receiptsOf(connection, QStringLiteral(" and ht_bh=:_ht_bh"),
                      {{QStringLiteral("_ht_bh"), ht_bh}}, end)
        .value(ht_bh);
}

QHash<int, MonthReceipts> rentReceiptsByContract(RemoteConnection &connection, const QDate &end)
{
    return receiptsOf(connection, QString(), {}, end);
}

bool calculateLedger(THtzfjs &ledger, int ht_bh, const QDate &today, const QDate &end,
                     bool withStorage)
{
    // It returns before any option is set when the contract cannot be loaded.
    if (!ledger.LoadContract(ht_bh))
        return false;
    ledger.SetDetailOptions(true, false);
    ledger.SetIncludeStorage(withStorage);
    ledger.SetPeriod(today, end);
    ledger.SetStartFromFirstBill(true);
    ledger.SetReadsReceipts(true);
    ledger.Calculate();
    return true;
}

} // namespace businessfee
