#include "billregistration.h"

#include "menuregistry.h"

void registerBillWindows()
{
}
