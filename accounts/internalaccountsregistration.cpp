/*
 * Registers the internal account windows with addChild under their class names, then adds every
 * AccountReportWindow member listed by AccountReportWindow::reports().
 */
#include "internalaccountsregistration.h"

#include "accountreportwindows.h"
#include "addchild.h"
#include "freightbillwindow.h"
#include "freightreportwindows.h"
#include "internalwindows.h"
#include "labourcontractwindow.h"

void registerInternalAccountWindows()
{
    addChild<TFormNblwht>("TFormNblwht");
    addChild<TFormNbygjfgl>("TFormNbygjfgl");
    addChild<TFormNbjfkgl>("TFormNbjfkgl");
    addChild<TFormnbyfgl>("TFormnbyfgl");
    addChild<TFormNbyfmx>("TFormNbyfmx");
    addChild<TFormcph>("TFormcph");
    addMembers<AccountReportWindow>(AccountReportWindow::reports());
}
