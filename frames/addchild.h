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

// One window class per row of a member table (each row names its `windowClass`), each window
// made on its row.
template <class Window, class Member> void addMembers(const QList<Member> &members)
{
    for (const Member &member : members)
        WindowRegistry::add(QLatin1String(member.windowClass),
                            [&member](const WindowRequest &r) -> QWidget * {
                                return r.data ? new Window(*r.data, member) : nullptr;
                            });
}
