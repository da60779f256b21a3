#pragma once

#include "decimal.h"
#include "resultset.h"

#include <QDate>

// The warehouse stock summaries: movements of a period, holdings as of now, stock-count
// differences and purchases and sales. The database sums pieces; the figures in settlement
// units, values and weights are taken exactly from those sums when the rows are shaped.
// The warehouse is bound as `:ck_bh`, a period as its first day `:ksrq` and the day after its
// last `:jsrq` (a bill of the last day counts, also where its date holds a time of day).
namespace stocksummaries
{

struct Period {
    int warehouse = 0;
    QDate start, end;
};

// The movement columns in pieces, as a row of the movement reports holds them.
const QStringList &movementColumns();

// "材料进出汇总表": per material name, settlement unit and unit value, the opening stock and
// each movement of the period in settlement units, with the closing stock `qm` and its value
// `fy`.
BoundStatement movementSummary(const Period &period);
void shapeMovementSummary(ResultSet &rows);

// "材料进出明细表": per specification, the same in pieces as the database sums them, and in
// settlement units (`F_...`) of whole pieces.
struct DetailFilter {
    Period period;
    int material = 0;     // 0: every material
    bool hideZero = true; // drop specifications whose closing pieces net to zero
};
BoundStatement movementDetail(const DetailFilter &filter);
void shapeMovementDetail(ResultSet &rows);

// The holdings of a warehouse as of now, per specification ("资产汇总明细表", in whole pieces
// by factor) or per material name ("资产汇总表", in exact settlement units).
BoundStatement assetDetail(int warehouse);
void shapeAssetDetail(ResultSet &rows);
BoundStatement assetSummary(int warehouse);
void shapeAssetSummary(ResultSet &rows);

// The stock-count differences of a period, per bill and specification (the list) or per
// specification (the summary), with `hj` = whole pieces × factor.
BoundStatement stockCountDifferences(const Period &period, bool perBill);
void shapeStockCountDifferences(ResultSet &rows);

// Purchases or sales per material name and settlement unit: quantity, amount and tonnes.
struct TradeTables {
    const char *header;
    const char *lines;
};
BoundStatement tradeSummary(const TradeTables &tables, const Period &period);
void shapeTradeSummary(ResultSet &rows);

// A quantity of pieces read as a whole number: rounded, ties to even.
Decimal wholePieces(const Decimal &pieces);

} // namespace stocksummaries
