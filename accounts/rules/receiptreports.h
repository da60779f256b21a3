#pragma once

#include "resultset.h"

#include <QDate>

// The statements over the customer receipts and payments (`jf`): one contract's list and the
// summary of every contract, per group of fee types. Every value is bound, dates as dates.
namespace receiptreports
{

// The text of `jf.fy_lx` as the vouchers name it ("租费" … "进出场费"), null outside 1 to 10.
QString feeTypeCase();

// One contract's receipts and payments in a period, by date: the amount as entered in `fy`,
// signed in `js_fy` (money out negative; a row without a direction counts as money in), the
// direction's text `szlx` and the fee type with its payment method `lx`.
BoundStatement contractList(int contract, const QDate &start, const QDate &end);

struct SummaryFilter {
    QDate start, end;
    int method = 0;    // `sffs.bh`; 0 every method
    int direction = 0; // `szfs` 1 money in, 2 money out; 0 both
};

// One row per contract, deleted ones too, with a receipt or payment of an existing method in
// the period: `htbh`, `khqc` and the signed sums (money in positive, anything else negative)
// of the groups `zf` rent, `yj` deposit, `tyj` deposit refund, `zsk` conversion refund, `qt`
// other and `rl` discounts with labour and site-entry fees; empty where a group has no row.
BoundStatement summary(const SummaryFilter &filter);

// The groups' columns in their order.
const QStringList &summaryGroups();

// Adds `hj`, the plain sum of a summary row's six signed columns as the row shows them, each
// rounded to the fen (an empty one counts 0).
void addSummaryTotal(ResultSet &rows);

} // namespace receiptreports
