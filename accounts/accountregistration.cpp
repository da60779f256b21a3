#include "accountregistration.h"

#include "addchild.h"
#include "receiptreportwindows.h"
#include "receiptwindow.h"

void registerAccountWindows()
{
    // The customer receipts and payments, their list of a contract and their summary.
    addChild<TFormKhsfkgl>("TFormKhsfkgl");
    WindowRegistry::add(QStringLiteral("TFormKhsfkqd"), [](const WindowRequest &r) -> QWidget * {
        return r.data ? new TFormKhsfkqd(*r.data, r.main) : nullptr;
    });
    addChild<TFormKHsfkhzb>("TFormKHsfkhzb");
}
