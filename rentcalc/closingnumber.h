#pragma once

#include <QString>

// The number a final settlement gives every closing bill and receipt it writes: one for all of
// them, by which the ledgers, the loss lists and the naming of receipts tell them apart.
namespace finalsettlement
{

inline const QString ClosingNumber = QStringLiteral("7777777");

} // namespace finalsettlement
