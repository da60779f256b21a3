/*
 * Registers five equipment window classes with addChild, each under the class-name string the menu
 * table uses to open it.
 */
#include "equipmentregistration.h"

#include "addchild.h"
#include "deviceexpensetypes.h"
#include "deviceexpensewindow.h"
#include "deviceprofitwindow.h"
#include "devicewindows.h"
#include "equipmentcontractwindow.h"

void registerEquipmentWindows()
{
    addChild<TFormSBgl>("TFormSBgl");
    addChild<TFormdeviceht>("TFormdeviceht");
    addChild<TFormDxsbcflxgl>("TFormDxsbcflxgl");
    addChild<TFormDevice_cfgl>("TFormDevice_cfgl");
    addChild<TFormDxsbxyb>("TFormDxsbxyb");
}
