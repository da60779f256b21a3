#pragma once

#include <QStringList>

// The tables of bill figures report windows read, where several share them: a run stops
// before a bill whose figure there is not a number.
namespace billsread
{

// The lines of every bill kind that moves stock, as the stock rule counts them.
QStringList stockLines();
// The loss lines of the return bills of every kind.
QStringList lossLines();
// The lines the loss and compensation lists of a warehouse read.
QStringList warehouseLossLines();

} // namespace billsread
