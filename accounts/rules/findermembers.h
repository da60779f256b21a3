#pragma once

#include "findermember.h"

// The members of the finder family, one function each; a new member is one more function
// here, whose row its document's AccountDocument names.
namespace findermembers
{

// "客户收、付款管理": the customer receipts and payments (`jf`).
const FinderMember &receipts();

// "内部员工奖罚": the rewards and penalties of every role (`fkd`).
const FinderMember &rewards();
// "内部借、发款": the salary, loan and repayment bills of the staff (`jfk`).
const FinderMember &salaryBills();
// "设备杂费": the device expense records (`device_cf`) by device number and date.
const FinderMember &deviceExpenses();
// "查找内部劳务合同": every labour contract (`nblwhtzl`) with its work team, kind and dates.
const FinderMember &labourContracts();

// "内部运费管理": the trips of the company's vehicles (`nbys`), those of the bills too.
const FinderMember &freightBills();

} // namespace findermembers
