#include "reportregistration.h"

#include "addchild.h"
#include "assetledgers.h"
#include "assetlists.h"
#include "billlinelists.h"
#include "billstatements.h"
#include "businessfeewindows.h"
#include "contractoverviewwindow.h"
#include "leasecostwindow.h"
#include "lossstatementwindow.h"
#include "losssummary.h"
#include "losswindows.h"
#include "materialsummarywindow.h"
#include "menuregistry.h"
#include "purchasesalelines.h"
#include "receiptsdetailwindow.h"
#include "specusage.h"
#include "stockledgerwindow.h"
#include "stockreportwindows.h"
#include "tdata.h"
#include "tmain.h"
#include "tradestatements.h"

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
    // The lease cost statistics read the contracts the main window's multi-contract picker
    // holds.
    WindowRegistry::add(QStringLiteral("TFormZlfytjb"), [](const WindowRequest &r) -> QWidget * {
        return r.data && r.main ? new TFormZlfytjb(*r.data, r.main->SelectedContracts) : nullptr;
    });
    // The contract business overview (its menu item is never shown).
    addChild<TFormYwfsqgb>("TFormYwfsqgb");

    // The warehouse stock summaries.
    addChild<TCljchzb>("TCljchzb");
    addChild<TFormCLggjshzb>("TFormCLggjshzb");
    addMembers<StockReportWindow>(stockReports());

    // The material summaries of a contract, the asset lists and ledgers, the business
    // summary (its menu item is never shown) and the specification usage list.
    addMembers<MaterialSummaryWindow>(materialSummaries());
    addMembers<AssetListWindow>(assetLists());
    addMembers<AssetLedgerWindow>(assetLedgers());
    addChild<TFormYwfshzb>("TFormYwfshzb");
    addChild<TFormclggfbhzb>("TFormclggfbhzb");

    // The warehouse stock ledger.
    addChild<TCKcljcmx>("TCKcljcmx");
    // The loss and compensation lists of a warehouse.
    addMembers<WarehouseLossWindow>(warehouseLossReports());
}
