#pragma once

// Registers the large-equipment windows (models and devices, the equipment contract, the
// expense types, the device expenses and the profit table) with the window registry, under
// the classes the menu table names.
void registerEquipmentWindows();
