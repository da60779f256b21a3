#pragma once

#include "nettingrows.h"

class RemoteConnection;

// The rows the monthly netting statements append after their rent rows: the rent rounded to
// the fen with a subtotal per material name, the loss and repair charges ("3.杂费") with a
// subtotal per category, bags ("4.杂费"), loading, freight and unloading ("5.杂费"), what
// is lent out per name at the end ("9.累计出借") and the subtotals ("8.小计"); then the
// period's other items ("6.其它"). Subtotal and lent-out rows never count toward the total.
namespace nettingfees
{

void appendExtraFees(RemoteConnection &connection, int ht_bh, const QDate &start, const QDate &end,
                     bool sublease, QList<NettingRow> &rows);
// The same for both sides of a contract.
void appendOtherFees(RemoteConnection &connection, int ht_bh, const QDate &start, const QDate &end,
                     QList<NettingRow> &rows);

} // namespace nettingfees
