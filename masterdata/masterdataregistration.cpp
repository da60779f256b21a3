/*
 * Registers each master data, contract and settlement window factory with the window registry,
 * under its class name. addChild handles the windows that need only the data. Two windows get
 * their own factories: one for the arrears summary, which also needs the main window, and one for
 * the final settlement window, which needs the takeover fee from the configuration.
 */
#include "masterdataregistration.h"

#include "addchild.h"
#include "arrearswindow.h"
#include "chargeswindow.h"
#include "contractregister.h"
#include "contractwatchwindows.h"
#include "customerwindow.h"
#include "finalsettlementwindow.h"
#include "losswindow.h"
#include "materialswindow.h"
#include "menuregistry.h"
#include "penaltywindow.h"
#include "settledcontractswindow.h"
#include "staffwindow.h"
#include "suspensionwindow.h"
#include "tdata.h"
#include "tmain.h"
#include "transportwindows.h"
#include "unitwindows.h"
#include "warehousewindow.h"

#include <QCoreApplication>

void registerMasterdataWindows()
{
    addChild<TFormWzflgl>("TFormWzflgl");
    addChild<TFormXlbzflgl>("TFormXlbzflgl");
    addChild<TFormjldw>("TFormjldw");
    addChild<TFormSffs>("TFormSffs");
    addChild<TFormCkzlgl>("TFormCkzlgl");
    addChild<TFormNbysbz>("TFormNbysbz");
    addChild<TFormClgl>("TFormClgl");
    addChild<TFormkhgl>("TFormkhgl");
    addChild<TFormRsda>("TFormRsda");
    addChild<TFormhtList>("TFormhtList");
    addChild<TFormHtdq>("TFormHtdq");
    addChild<TFormYjwjq>("TFormYjwjq");
    addChild<TFormHtzl>("TFormHtzl");
    addChild<TFormHtPtGL>("TFormHtPtGL");
    addChild<TFormWyj>("TFormWyj");
    addChild<TFormDpgl>("TFormDpgl");
    // The arrears summary reads the contracts the main window's multi-contract picker holds.
    WindowRegistry::add(QStringLiteral("TFormQkhzb"), [](const WindowRequest &r) -> QWidget * {
        // Gives no window when the request has no data or no main window. The summary takes the
        // main window's SelectedContracts.
        return r.data && r.main ? new TFormQkhzb(*r.data, r.main->SelectedContracts) : nullptr;
    });
    addChild<TFormkhmx>("TFormkhmx");
    // Gives no window when the request has no data.
    WindowRegistry::add(QStringLiteral("TFormhtzjz"), [](const WindowRequest &r) -> QWidget * {
        // Config.dat's takeover fee is read once, as the window is made.
        return r.data ? new TFormhtzjz(*r.data, AppConfig::readTakeoverFee(
                                                    QCoreApplication::applicationDirPath()))
                      : nullptr;
    });
}
