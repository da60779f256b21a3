#include "internalaccountsregistration.h"

#include "accountreportwindows.h"
#include "addchild.h"

void registerInternalAccountWindows()
{
    addMembers<AccountReportWindow>(accountReports());
}
