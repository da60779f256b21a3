#pragma once

#include "resultset.h"

#include <QString>

// The two current stock queries of one warehouse, over the stock rule: one row per material
// name (the summary), or one per specification, optionally of one material (the detail list).
// The warehouse is bound as `:ck_bh`, the material as `:cl_bh`.
namespace currentstock
{

using Statement = BoundStatement;

// The pieces in stock by material name, settlement unit, unit value, factor and weight; the
// database sums only pieces, which it does exactly on every backend.
Statement summary(int warehouse);
// Material name, quantity, weight in tonnes, settlement unit, unit value and value, by
// material name and settlement unit, worked out from the summary's rows: the sums of the
// specifications' figures as the detail list shows them (quantities exact, weights to eight
// places, values to the fen); a material whose specifications net to zero keeps its row.
ResultSet summaryFigures(const ResultSet &pieces);

// The pieces in stock of each specification with its catalogue figures.
struct DetailFilter {
    int warehouse = 0;
    int material = 0;     // 0: every material
    bool hideZero = true; // drop specifications whose stock nets to zero
};
Statement detail(const DetailFilter &filter);
// Material name, specification, pieces and their unit, quantity and its unit, weight, unit
// value and value, by material name and specification, worked out from the detail's rows: the
// quantity exact, the weight to eight places, the value to the fen.
ResultSet detailFigures(const ResultSet &pieces);

} // namespace currentstock
