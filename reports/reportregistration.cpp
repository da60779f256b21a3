#include "reportregistration.h"

#include "addchild.h"
#include "billlinelists.h"
#include "businessfeewindows.h"
#include "menuregistry.h"
#include "purchasesalelines.h"
#include "receiptsdetail.h"
#include "stockreportwindows.h"

namespace
{

// One window of a design per row of its table, each made on the row it stands for.
template <class Window, class Row> void addRows(const QList<Row> &rows)
{
    for (const Row &row : rows)
        WindowRegistry::add(QLatin1String(row.windowClass),
                            [&row](const WindowRequest &r) -> QWidget * {
                                return r.data ? new Window(*r.data, row) : nullptr;
                            });
}

} // namespace

void registerReportWindows()
{
    addRows<BillLineListWindow>(billLineLists());
    addChild<TFormXlclfqd>("TFormXlclfqd");
    // The salespersons' business fees and the receipts detail.
    addChild<TFormYwfjsqd>("TFormYwfjsqd");
    addChild<TFormYwfzjsb>("TFormYwfzjsb");
    addChild<TFormKHSfkmxz>("TFormKHSfkmxz");

    // The warehouse stock summaries.
    addChild<TCljchzb>("TCljchzb");
    addChild<TFormCLggjshzb>("TFormCLggjshzb");
    addRows<StockReportWindow>(stockReports());
}
