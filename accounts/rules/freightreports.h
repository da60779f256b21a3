#pragma once

#include "resultset.h"
#include "stockrule.h"

#include <QDate>
#include <QList>

// What the company's own vehicles earned: the trips of one vehicle (`nbys`), and per vehicle
// the freight of the material bills it carried with its fees, rewards and penalties.
namespace freightreports
{

// The trips whose plate matches `plate` as a like pattern (a plate without wildcards only
// itself, "%" every vehicle), dated from `start` to `end`.
BoundStatement tripList(const QString &plate, const QDate &start, const QDate &end);

// The nine bill kinds whose lines a vehicle carries: the six customer bills, whose region is
// their contract's and whose header freight counts, then purchase, sale and transfer.
const QList<StockRule::UnionMember> &customerBills();
const QList<StockRule::UnionMember> &stockBills();

// Per vehicle of the fleet that carried a bill dated from `start` to `end`: `cz`, `cph`, its
// freight `yf`, its fees `ylf` and `tcf`, its drivers' rewards and penalties `fk` and its
// service-and-risk rate `fwfxl`. Each bill earns the larger of its header freight and the
// region's rate per tonne times its weight (the header's on a tie); a transfer counts by its
// out bill only, as the in bill its save writes repeats the same trip.
BoundStatement vehicleSummary(const QDate &start, const QDate &end);

// Adds to each row of the summary the service-and-risk share `fwfxj` = (`yf` + `fk`) × the
// rate and the balance `hj` = `yf` + `fk` − `ylf` − `tcf` − `fwfxj`, exact to four decimals.
void addBalances(ResultSet &rows);

} // namespace freightreports
