#include "internalaccountsregistration.h"

#include "accountreportwindows.h"
#include "addchild.h"
#include "internalwindows.h"

void registerInternalAccountWindows()
{
    addChild<TFormNbygjfgl>("TFormNbygjfgl");
    addChild<TFormNbjfkgl>("TFormNbjfkgl");
    addMembers<AccountReportWindow>(accountReports());
}
