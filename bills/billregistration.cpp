/*
 * Registers each material bill and stock window under its class name, so the window registry can
 * build it when a command asks for it. All of them go through addChild except the search window,
 * which gets its own factory because its constructor also takes the main window.
 */
#include "billregistration.h"

#include "addchild.h"
#include "billsearchwindow.h"
#include "currentstockwindows.h"
#include "issuebillwindow.h"
#include "returnbillwindow.h"
#include "storagebillwindow.h"
#include "storagereturnwindow.h"
#include "subleasewindows.h"
#include "tradebillwindow.h"
#include "warehousebillwindows.h"
#include "writeoffwindow.h"

void registerBillWindows()
{
    addChild<TClkc>("TClkc");
    addChild<TinputClmc>("TinputClmc");
    addChild<TFormFld>("TFormFld");
    addChild<TFormClzsgl>("TFormClzsgl");
    // The request supplies the data module and the main window. A request without a data module
    // builds no window, and the factory answers nullptr.
    WindowRegistry::add(QStringLiteral("TFormcldjgjcao"), [](const WindowRequest &r) -> QWidget * {
        return r.data ? new TFormcldjgjcao(*r.data, r.main) : nullptr;
    });
    addChild<TFormSld>("TFormSld");
    addChild<TFormZcd>("TFormZcd");
    addChild<TFormZcthd>("TFormZcthd");
    addChild<TFormZrd>("TFormZrd");
    addChild<TFormZrghd>("TFormZrghd");
    addChild<TFormClGmrkd>("TFormClGmrkd");
    addChild<TFormClcsd>("TFormClcsd");
    addChild<TFormDpd>("TFormDpd");
    addChild<TFormPcd>("TFormPcd");
}
