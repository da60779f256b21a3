#pragma once

// Registers the windows of the labour contracts, the rewards and penalties and the salary
// bills with the window registry, under the classes the menu table names.
void registerInternalAccountWindows();
