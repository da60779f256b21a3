#pragma once

#include <QString>
#include <QStringList>

class Field;

// Whether a field shows money, decided in one place for the edits and the grids of every
// window by what its column declares, not by the type a backend sends: an amount read through
// the server arrives as a plain decimal, a quantity of four places alike.
namespace moneycolumn
{

// A column of money: a field of the money type or declared money, or the schema's money
// column of the first of `tables` (those the row is read from) that has the column.
bool holdsMoney(const Field &field, const QStringList &tables = {});

} // namespace moneycolumn
