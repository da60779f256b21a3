#pragma once

#include "businessfeewalk.h"

#include <QHash>

class RemoteConnection;
class THtzfjs;

namespace businessfee
{

// The months of a contract's monthly fee ledger as the business-fee walk reads them.
class LedgerFeeMonths : public FeeMonths
{
public:
    explicit LedgerFeeMonths(const THtzfjs &ledger) : m_ledger(ledger) {}
    Decimal rent(int year, int month) const override;
    Decimal sundryFees(int year, int month) const override;
    Decimal trade(int year, int month) const override;

private:
    const THtzfjs &m_ledger;
};

// The contract's rent receipts (`jf` of kind 1) through the whole settlement day, summed per
// calendar month; money paid back to the customer (direction 2) counts against them.
MonthReceipts rentReceipts(RemoteConnection &connection, int ht_bh, const QDate &end);
// The same for every contract at once, by contract key.
QHash<int, MonthReceipts> rentReceiptsByContract(RemoteConnection &connection, const QDate &end);

// The ledger worked out for a contract's business fee: months from its first bill through
// `end`, storage rent only when asked. False when the contract is missing.
bool calculateLedger(THtzfjs &ledger, int ht_bh, const QDate &today, const QDate &end,
                     bool withStorage);

} // namespace businessfee
