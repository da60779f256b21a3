#pragma once

#include "resultset.h"

#include <QDate>

// "购买、丢赔材料清单": what a contract bought (purchase bills, negative), sold (sale bills)
// and was charged as lost (loss compensation bills) in a period, per bill, material name,
// kind and price, in settlement units with the subtotal at four decimals.
namespace purchasesalelines
{

BoundStatement statement(int htBh, QDate start, QDate end);
// The rows as the list shows them: quantities summed exactly over the factors, texts cut.
void shape(ResultSet &rows);

} // namespace purchasesalelines
