/*
 * Registers the windows of every subsystem in one fixed order before the menu is built. Only the
 * backup windows are given the data module.
 */
#include "everywindow.h"

#include "accountregistration.h"
#include "backupregistration.h"
#include "billregistration.h"
#include "equipmentregistration.h"
#include "internalaccountsregistration.h"
#include "masterdataregistration.h"
#include "reportregistration.h"
#include "rightsregistration.h"
#include "statementregistration.h"

void registerEveryWindow(Tdata &data)
{
    registerAdministrationWindows();
    registerBackupWindows(data);
    registerMasterdataWindows();
    registerBillWindows();
    registerReportWindows();
    registerStatementWindows();
    // The internal accounts.
    registerAccountWindows();
    registerInternalAccountWindows();
    registerEquipmentWindows();
}
