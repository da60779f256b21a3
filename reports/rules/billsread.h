#pragma once

#include <QStringList>

// The tables of bill figures report windows read, where several share them: a run stops
// before a bill whose figure there is not a number.
namespace billsread
{

// The loss lines of the return bills of every kind.
QStringList lossLines();
// The lines the loss and compensation lists of a warehouse read.
QStringList warehouseLossLines();

} // namespace billsread
