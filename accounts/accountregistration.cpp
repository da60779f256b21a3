#include "accountregistration.h"

#include "addchild.h"
#include "receiptwindow.h"

void registerAccountWindows()
{
    // The customer receipts and payments.
    addChild<TFormKhsfkgl>("TFormKhsfkgl");
}
