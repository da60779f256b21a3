#pragma once

// Registers the master data, contract and settlement-centre windows with the window
// registry, under the classes the menu table names. Called once before the main window
// runs its first command.
void registerMasterdataWindows();
