#pragma once

#include "accountfinder.h"

// The members of the finder family, one function each; a new member is one more function
// here, whose row its document's AccountDocument names.
namespace findermembers
{

// "客户收、付款管理": the customer receipts and payments (`jf`).
const FinderMember &receipts();

// "设备杂费": the device expense records (`device_cf`) by device number and date.
const FinderMember &deviceExpenses();

} // namespace findermembers
