#pragma once

#include "resultset.h"

#include <QDate>

// "材料丢损汇总表": what a contract's loss lines of a period come to, per charge category,
// material name, charge type and the contract's own price, with the subtotal at four
// decimals. A lease-out contract counts its storage and return bills' lines; a sublease its
// sublease-in lines less its sublease-return lines. A line the contract has no price for is
// not counted.
namespace losssummary
{

BoundStatement statement(int htBh, bool sublease, QDate start, QDate end);
// The rows as the list shows them: texts cut to their sizes.
void shape(ResultSet &rows);

} // namespace losssummary
