#pragma once

#include "menuregistry.h"
#include "tmain.h"

// A child window made on the data module of its request.
template <class Window> void addChild(const char *windowClass)
{
    WindowRegistry::add(QLatin1String(windowClass), [](const WindowRequest &r) -> QWidget * {
        return r.data ? new Window(*r.data) : nullptr;
    });
}
