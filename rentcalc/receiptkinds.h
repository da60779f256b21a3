#pragma once

#include <QStringList>

// The kinds of a customer receipt or payment (`jf.fy_lx`), as the vouchers, their lists and
// the messages that name a receipt call them.
namespace receiptkinds
{

// In the order of their codes 1 to 10.
const QStringList &names();

} // namespace receiptkinds
