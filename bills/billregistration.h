#pragma once

// Registers the material bill and stock windows with the window registry, under the
// classes the menu table names. Called once before the main window runs its first command.
void registerBillWindows();
