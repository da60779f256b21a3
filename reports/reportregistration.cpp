#include "reportregistration.h"

#include "addchild.h"
#include "billlinelists.h"
#include "billstatements.h"
#include "businessfeewindows.h"
#include "contractoverviewwindow.h"
#include "lossstatement.h"
#include "losssummary.h"
#include "menuregistry.h"
#include "purchasesalelines.h"
#include "receiptsdetail.h"
#include "stockreportwindows.h"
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
    // The contract business overview (its menu item is never shown).
    addChild<TFormYwfsqgb>("TFormYwfsqgb");

    // The warehouse stock summaries.
    addChild<TCljchzb>("TCljchzb");
    addChild<TFormCLggjshzb>("TFormCLggjshzb");
    addMembers<StockReportWindow>(stockReports());
}
