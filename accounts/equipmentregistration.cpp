#include "equipmentregistration.h"

#include "addchild.h"
#include "deviceexpensetypes.h"
#include "devicewindows.h"
#include "equipmentcontractwindow.h"

void registerEquipmentWindows()
{
    addChild<TFormSBgl>("TFormSBgl");
    addChild<TFormdeviceht>("TFormdeviceht");
    addChild<TFormDxsbcflxgl>("TFormDxsbcflxgl");
}
