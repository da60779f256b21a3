#pragma once

#include "ordinaryrows.h"

class RemoteConnection;

// The fee rows that follow the rent rows of the ordinary statements (engines A and AA): the
// rent rounded to the fen, the charges of the period (loss and repair, bags, loading,
// freight, unloading, purchases, sales, lost material, write-off fees, suspension), the
// subtotals per material name and per charge category, and the quantity lent out at the
// period end. A sublease takes its charges from the sublease bills with their own signs.
namespace ordinaryfees
{

void appendSummary(RemoteConnection &connection, int ht_bh, const QDate &start, const QDate &end,
                   bool sublease, QList<OrdinaryRow> &rows);

} // namespace ordinaryfees
