#include "reportregistration.h"

#include "addchild.h"
#include "billlinelists.h"
#include "billstatements.h"
#include "businessfeewindows.h"
#include "contractoverviewwindow.h"
#include "lossstatement.h"
#include "losssummary.h"
#include "losswindows.h"
#include "menuregistry.h"
#include "purchasesalelines.h"
#include "receiptsdetail.h"
#include "stockledgerwindow.h"
#include "stockreportwindows.h"
#include "tradestatements.h"

namespace
{

// One window class per row of a member table, each window made on its row.
template <class Window, class Member> void addMembers(const QList<Member> &members)
{
    for (const Member &member : members)
        WindowRegistry::add(QLatin1String(member.windowClass),
                            [&member](const WindowRequest &r) -> QWidget * {
                                return r.data ? new Window(*r.data, member) : nullptr;
                            });
}

} // namespace

void registerReportWindows()
{
    addMembers<BillLineListWindow>(billLineLists());
    addChild<TFormXlclfqd>("TFormXlclfqd");
    addMembers<BillStatementWindow>(billStatements());
    addMembers<TradeStatementWindow>(tradeStatements());
    addChild<TFormCltsdzd>("TFormCltsdzd");
    addChild<TFormCltshzb1>("TFormCltshzb1");

    // The salespersons' business fees and the receipts detail.
    addChild<TFormYwfjsqd>("TFormYwfjsqd");
    addChild<TFormYwfzjsb>("TFormYwfzjsb");
    addChild<TFormKHSfkmxz>("TFormKHSfkmxz");
    // The contract business overview (its menu item is never shown).
    addChild<TFormYwfsqgb>("TFormYwfsqgb");

    // The warehouse stock summaries.
    addChild<TCljchzb>("TCljchzb");
    addChild<TFormCLggjshzb>("TFormCLggjshzb");
    addMembers<StockReportWindow>(stockReports());

    // The warehouse stock ledger.
    addChild<TCKcljcmx>("TCKcljcmx");
    // The loss and compensation lists of a warehouse.
    addMembers<WarehouseLossWindow>(warehouseLossReports());
}
