#pragma once

#include "arrearstable.h"
#include "decimal.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class RemoteConnection;
class THtzfjs;

// "租赁费用统计表": for each picked contract on a settlement day, the charges of that day's
// month, the receipts with their late-fee credit, what is still receivable with late fees,
// and per material name the quantity still out and the contract's daily price. The amount
// owed is the lease cost statistics' late-fee walk over the contract's monthly fee ledger.
namespace leasecost
{

// One contract's row, every amount to 1/10000.
struct Row {
    int ht_bh = 0;
    bool leasedOut = true; // as its ledger read it: which bills move its material
    QString dwmc, htbh, zlqx, lxdh;
    QHash<QString, Decimal> quantities; // by trimmed material name, settlement units
    QHash<QString, Decimal> prices;     // by trimmed material name
    Decimal yf, zxf, cf, byzf, byhj;    // the settlement month
    Decimal sslj;                       // receipts with their credit, money received negative
    Decimal yszf;                       // owed with late fees, less the receipts
    Decimal byss;                       // rent receipts of the settlement month
};

// The tables of figures the statistics read beside each contract's fee ledger, which checks
// its own: the quantities out, the prices and the stored receipts.
QStringList figuresRead();

// Every material name that has a rent price under some contract, trimmed, in collated order.
QStringList pricedNames(RemoteConnection &connection);

// The row of `contract` on settlement day `settlement`, calculated on `ledger` with the
// contract's `stored` receipts (arrearssummary::storedReceipts), its quantities and prices
// left to addMaterials; nothing, with the refusal naming the contract in `refusal`, when its
// cycle is below one month.
std::optional<Row> row(THtzfjs &ledger, const arrearstable::Contract &contract,
                       const QDate &settlement, const QList<latefeewalk::ReceiptRow> &stored,
                       QString *refusal);

// The quantities out on settlement day `settlement` and the prices of every row, read for
// all of them at once: one query per contract kind for the quantities, one for the prices.
void addMaterials(RemoteConnection &connection, QList<Row> &rows, const QDate &settlement);

// The names of `rows` beyond `names`, in collated order: materials on rent or priced under
// a contract although no contract prices them now, or priced since the names were read.
QStringList namesBeyond(const QList<Row> &rows, const QStringList &names);

} // namespace leasecost
