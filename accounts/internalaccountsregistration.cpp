#include "internalaccountsregistration.h"

#include "accountreportwindows.h"
#include "addchild.h"
#include "freightbillwindow.h"
#include "freightreportwindows.h"
#include "internalwindows.h"
#include "labourcontractwindow.h"
#include "teamstatementwindows.h"

void registerInternalAccountWindows()
{
    addChild<TFormNblwht>("TFormNblwht");
    addChild<TFormNbygjfgl>("TFormNbygjfgl");
    addChild<TFormNbjfkgl>("TFormNbjfkgl");
    addChild<TFormnbyfgl>("TFormnbyfgl");
    addChild<TFormNbyfmx>("TFormNbyfmx");
    addChild<TFormcph>("TFormcph");
    addMembers<AccountReportWindow>(accountReports());
    addMembers<TeamStatementWindow>(teamStatements());
}
