#pragma once

#include "resultset.h"

#include <QDate>
#include <QString>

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

// The parameters of every query above: contract names end in ht_bh or Fhtbh, period names
// in kssj and jssj.
SqlParams params(int ht_bh, const QDate &start, const QDate &end);

} // namespace chargequeries
