#include "billregistration.h"

#include "currentstockwindows.h"
#include "issuebillwindow.h"
#include "masterdataregistration.h"
#include "tradebillwindow.h"
#include "warehousebillwindows.h"
#include "writeoffwindow.h"

void registerBillWindows()
{
    addChild<TClkc>("TClkc");
    addChild<TinputClmc>("TinputClmc");
    addChild<TFormFld>("TFormFld");
    addChild<TFormClzsgl>("TFormClzsgl");
    addChild<TFormClGmrkd>("TFormClGmrkd");
    addChild<TFormClcsd>("TFormClcsd");
    addChild<TFormDpd>("TFormDpd");
    addChild<TFormPcd>("TFormPcd");
}
