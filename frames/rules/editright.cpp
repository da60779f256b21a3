/*
 * Decides edit rights from the company settings and the login state: granted() reads the flag's
 * setting, and mayChange() adds the administrator shortcut and the maker check on top of it.
 */
#include "editright.h"

#include "datamodule.h"

namespace editright
{

bool granted(const DataModule &data, Flag flag)
{
    if (flag == Flag::Anyone)
        return true;
    const CompanySettings &company = data.companySettings();
    const int right = flag == Flag::Bill ? company.BillEditRight : company.ContractEditRight;
    return right == 1 || data.loginState().isAdministrator();
}

bool mayChange(const DataModule &data, Flag flag, const std::optional<QString> &maker)
{
    if (data.loginState().isAdministrator())
        return true;
    if (!granted(data, flag))
        return false;
    // Both names are trimmed, so surrounding spaces on either side are ignored.
    return !maker || maker->trimmed() == data.loginState().CurUserName.trimmed();
}

} // namespace editright
