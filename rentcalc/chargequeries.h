#pragma once

#include "namedsums.h"
#include "resultset.h"

#include <QDate>
#include <QList>
#include <QString>

class RemoteConnection;

// The queries of a contract's charges in a period, shared by the ordinary statements' fee
// rows and the period charges. Bills count when dated between the start and the end, both
// days included. Every sum of products is left to the caller: the queries sum pieces per
// factor and price, so the products are exact on every backend.
namespace chargequeries
{

// Which side's lines count negative in the loss and repair charges of a sublease.
enum class SubleaseSign { TakenInNegative, SentBackNegative };

// Per charge category (`zflb`), material name and charge type (`clxl`) and contract price
// (`xljg`): the summed quantity `sl`.
QString repairCharges(bool sublease, SubleaseSign sign);
// The bag count `fysl`, the contract's bag price `jg`, the label `fymc` ("袋费").
QString bags(bool sublease);
// Loading `scf`, freight `yf` and unloading `xcf`; a sublease's freight on material sent
// back counts negative when `returnFreightNegative`.
QString carriage(bool sublease, bool returnFreightNegative);

enum class Trade { Purchase, Sale, LostMaterial };
// Per material name `clmc`, factor `cs` and price `dj`: the summed pieces `sl` (purchases of
// a lease-out contract negative when `purchasesNegative`).
QString trade(Trade kind, bool purchasesNegative);
// `fy`: the write-off fees, and the suspension amounts (stored negative).
QString writeOffFees();
QString suspension();

// The figures of the queries above, read exactly, for a period's parameters (`params`).
struct RepairCharge {
    QString zflb; // charge category
    QString clxl; // material name followed by the charge type
    Decimal sl;
    Decimal xljg;
};
QList<RepairCharge> readRepairCharges(RemoteConnection &connection, const SqlParams &params,
                                      bool sublease, SubleaseSign sign);
struct BagCount {
    QString label;
    Decimal bags; // whole bags; 0 when none
    Decimal price;
};
BagCount readBags(RemoteConnection &connection, const SqlParams &params, bool sublease);
// "上车费", "运费" and "卸车费" with their sums, in that order, those that are not 0.
QList<std::pair<QString, Decimal>> readCarriage(RemoteConnection &connection,
                                                const SqlParams &params, bool sublease,
                                                bool returnFreightNegative);
// The value per material name, and the label its rows begin with ("买进", "卖出", "丢赔：").
NamedSums readTrade(RemoteConnection &connection, const SqlParams &params, Trade kind,
                    bool purchasesNegative);
QString tradeLabel(Trade kind);
// The `fy` of a one-row sum (write-off fees, suspension), 0 when empty.
Decimal readSum(RemoteConnection &connection, const SqlParams &params, const QString &sql);

// Per material name, what is out at the end day over the contract's whole history in
// settlement units: issued less returned, or on a sublease sent back less taken in.
NamedSums lentOut(RemoteConnection &connection, int ht_bh, const QDate &end, bool sublease);

// The parameters of every query above: contract names end in ht_bh or Fhtbh, period names
// in kssj and jssj.
SqlParams params(int ht_bh, const QDate &start, const QDate &end);

} // namespace chargequeries
