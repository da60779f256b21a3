#include "billregistration.h"

#include "currentstockwindows.h"
#include "issuebillwindow.h"
#include "masterdataregistration.h"

void registerBillWindows()
{
    addChild<TClkc>("TClkc");
    addChild<TinputClmc>("TinputClmc");
    addChild<TFormFld>("TFormFld");
}
