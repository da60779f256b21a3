#pragma once

#include "latefeewalk.h"
#include "nettingrows.h"

#include <QHash>
#include <functional>
#include <memory>

class RemoteConnection;

// What the arrears summary reads of a contract's monthly fee ledger.
class ArrearsLedger : public latefeewalk::MonthAmounts
{
public:
    // Loads the contract and works out its months from its first bill to `end`, split by
    // month, without detail rows or storage rent, and answers the terms of its late-fee
    // walk; nothing when the contract has no header.
    virtual std::optional<latefeewalk::Terms> calculate(int ht_bh, const QDate &today,
                                                        const QDate &end) = 0;
};

// A ledger of its own for each summary, on the statement's connection.
using ArrearsLedgerFactory = std::function<std::unique_ptr<ArrearsLedger>(RemoteConnection &)>;

// The last rows of the monthly netting statements ("9.合同发生租费汇总"): the rent receipts
// of the contract's whole life up to the end day, the late fees net of the receipts'
// credit, and, where the statement shows it, the total still owed. Amounts in `sl`.
namespace arrearssummary
{

// Every receipt of the contract (`jf`) up to the day, as stored; the late-fee walks choose
// and sign them by their rules (latefeewalk::countedReceipts).
QList<latefeewalk::ReceiptRow> storedReceipts(RemoteConnection &connection, int ht_bh,
                                              const QDate &end);

// The same of every contract in `ht_bhs` in one reading, by contract number.
QHash<int, QList<latefeewalk::ReceiptRow>>
storedReceiptsByContract(RemoteConnection &connection, const QList<int> &ht_bhs, const QDate &end);
// Its statement, over the contracts that `contracts` lists (as bound markers): each
// contract's receipts in one order on both backends, as the statements list them.
QString storedReceiptsStatement(const QString &contracts = QStringLiteral("0"));

// The rent receipts (`jf`, `fy_lx` 1) up to the day, money received negative.
QList<latefeewalk::Receipt> rentReceipts(RemoteConnection &connection, int ht_bh, const QDate &end);

// The rows of a walk; the total row only `withTotal`.
QList<NettingRow> rowsOf(const latefeewalk::Walk &walk, const Decimal &dailyRate, bool withTotal);

} // namespace arrearssummary
