#include "reportregistration.h"

#include "addchild.h"
#include "billlinelists.h"
#include "menuregistry.h"
#include "purchasesalelines.h"

void registerReportWindows()
{
    for (const BillLineList &list : billLineLists())
        WindowRegistry::add(QLatin1String(list.windowClass),
                            [&list](const WindowRequest &r) -> QWidget * {
                                return r.data ? new BillLineListWindow(*r.data, list) : nullptr;
                            });
    addChild<TFormXlclfqd>("TFormXlclfqd");
}
