#include "internalaccountsregistration.h"

#include "accountreportwindows.h"
#include "addchild.h"
#include "internalwindows.h"
#include "labourcontractwindow.h"
#include "teamstatementwindows.h"

void registerInternalAccountWindows()
{
    addChild<TFormNblwht>("TFormNblwht");
    addChild<TFormNbygjfgl>("TFormNbygjfgl");
    addChild<TFormNbjfkgl>("TFormNbjfkgl");
    addMembers<AccountReportWindow>(accountReports());
    addMembers<TeamStatementWindow>(teamStatements());
}
