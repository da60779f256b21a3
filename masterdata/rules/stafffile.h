#pragma once

#include "formrecord.h"

#include <QDateTime>
#include <vector>

// The staff file `rsda`: the fields of the staff form on its three tabs, the code of a new
// employee, and the data set that reads and writes one employee.
namespace StaffFile
{

// The form's fields after the code: "基本资料" from `xm` to `xl`, "联系信息" from `yddh` to
// `yb`, then "备注".
std::vector<FormField> formFields();
// A new employee's code: "RS" and the moment in hundred-thousandths of a day, eleven digits.
QString newCode(const QDateTime &now);
// The employee as the form edits it, read by `id_rs_da`. A new employee is a man until the
// operator says otherwise. One that records name is not deleted (inUse()).
FormRecord record();
QString inUse();

} // namespace StaffFile
