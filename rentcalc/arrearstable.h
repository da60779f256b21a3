#pragma once

#include "decimal.h"
#include "latefeewalk.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class RemoteConnection;
class THtzfjs;

// The arrears summary ("欠款汇总表"): for each picked contract, what it was charged in the
// settlement month and in all up to the settlement day, what the customer paid, what is still
// owed, the deposit held, the storage rent and the late-payment penalty. It runs the late-fee
// walk over the contract's monthly fee ledger, collecting the months by kind on the way.
namespace arrearstable
{

// A picked contract as the summary reads it (`htkzb` with its terms row `htzl`).
struct Contract {
    int htlx = 0;
    int ht_bh = 0;
    QString gcmc;
    QString gcdz;
    QString khdabh;
    QString htbh;
    QString lxdh;
};

// One row of the summary (`zfd`), every amount with four decimals.
struct Row {
    QString htbh;
    QString khmc;
    QString zlqx; // lease start and end, "yyyy-MM-dd - yyyy-MM-dd"
    QDate jsrq;
    // The settlement month: rent with suspension credits, sundry fees, rent increase, trade.
    Decimal zf, xlf, Itzzf, byqt, xj;
    // Up to the settlement day, in the same kinds.
    Decimal ljzf, lixlf, jtzzf, qt, ljzh;
    Decimal yszf; // receipts and adjustments, money received negative
    Decimal cqzf; // still owed: ljzh + yszf
    Decimal ysyj; // deposits less refunds, money received negative
    Decimal czzf; // storage rent
    Decimal wyj;  // late fees and the receipts' credits
    QString gddz;
    QString gsdz;
};

// The contracts of the picked numbers that have terms, in contract-number order; each number
// is bound as a parameter, whatever it holds.
QList<Contract> contracts(RemoteConnection &connection, const QStringList &numbers);

// The contracts' keys (`ht_bh`), in their order.
QList<int> numbersOf(const QList<Contract> &contracts);

// What the operator is told instead of any row where a bill, a suspension or a receipt of the
// contracts holds a figure that is not a finite number; empty where every figure reads.
QString unreadableFigures(RemoteConnection &connection, const QList<Contract> &contracts);

// The row of `contract` on settlement day `settlement`, calculated on `ledger` with the
// contract's `receipts` as stored (arrearssummary::storedReceipts); nothing, with the
// refusal's words in `refusal`, when the contract's cycle is below one month.
std::optional<Row> row(THtzfjs &ledger, const Contract &contract, const QDate &settlement,
                       const QList<latefeewalk::ReceiptRow> &receipts, QString *refusal);

} // namespace arrearstable
