#include "masterdataregistration.h"

#include "menuregistry.h"

void registerMasterdataWindows()
{
}
