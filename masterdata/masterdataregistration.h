#pragma once

#include "menuregistry.h"
#include "tmain.h"

// Registers the master data, contract and settlement-centre windows with the window
// registry, under the classes the menu table names. Called once before the main window
// runs its first command.
void registerMasterdataWindows();

// A child window made on the data module of its request.
template <class Window> void addChild(const char *windowClass)
{
    WindowRegistry::add(QLatin1String(windowClass), [](const WindowRequest &r) -> QWidget * {
        return r.data ? new Window(*r.data) : nullptr;
    });
}
