#pragma once

#include "menuregistry.h"
#include "tmain.h"

// Registers the master data, contract and settlement-centre windows with the window
// registry, under the classes the menu table names. Called once before the main window
// runs its first command.
void registerMasterdataWindows();

// A child window made on the main window's data module.
template <class Window> void addChild(const char *windowClass)
{
    WindowRegistry::add(QLatin1String(windowClass), [](const WindowRequest &) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new Window(main->data()) : nullptr;
    });
}
