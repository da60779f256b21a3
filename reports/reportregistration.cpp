#include "reportregistration.h"

#include "addchild.h"
#include "billlinelists.h"
#include "businessfeewindows.h"
#include "contractoverviewwindow.h"
#include "menuregistry.h"
#include "purchasesalelines.h"
#include "receiptsdetail.h"

void registerReportWindows()
{
    for (const BillLineList &list : billLineLists())
        WindowRegistry::add(QLatin1String(list.windowClass),
                            [&list](const WindowRequest &r) -> QWidget * {
                                return r.data ? new BillLineListWindow(*r.data, list) : nullptr;
                            });
    addChild<TFormXlclfqd>("TFormXlclfqd");
    // The salespersons' business fees and the receipts detail.
    addChild<TFormYwfjsqd>("TFormYwfjsqd");
    addChild<TFormYwfzjsb>("TFormYwfzjsb");
    addChild<TFormKHSfkmxz>("TFormKHSfkmxz");
    // The contract business overview (its menu item is never shown).
    addChild<TFormYwfsqgb>("TFormYwfsqgb");
}
