#pragma once

#include "resultset.h"

#include <QString>

// The two current stock queries of one warehouse, over the stock rule: one row per material
// name (the summary), or one per specification, optionally of one material (the detail list).
// The warehouse is bound as `:ck_bh`, the material as `:cl_bh`.
namespace currentstock
{

using Statement = BoundStatement;

// Material name, quantity, weight in tonnes, settlement unit, unit value and value, by
// material name and settlement unit; a material whose specifications net to zero keeps its row.
Statement summary(int warehouse);

// Material name, specification, pieces and their unit, quantity and its unit, weight, unit
// value and value, by material name and specification.
struct DetailFilter {
    int warehouse = 0;
    int material = 0;     // 0: every material
    bool hideZero = true; // drop specifications whose stock nets to zero
};
Statement detail(const DetailFilter &filter);

} // namespace currentstock
