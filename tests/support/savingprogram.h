#pragma once

#include "menuregistry.h"
#include "menutable.h"
#include "tdata.h"

#include <QString>
#include <QWidget>
#include <memory>

// The administrator's program on a server, through `options`, for the tests that save through
// the menu's windows.
struct SavingProgram : Tdata {
    explicit SavingProgram(const ConnectionOptions &options)
    {
        RADO().open(options);
        loginState().setAdministrator();
        companySettings().load(RADO());
    }
};

// A window as the menu makes it, on `data`, owned by the caller even where it deletes itself on
// closing.
inline std::unique_ptr<QWidget> openSavingWindow(const QString &windowClass, Tdata &data)
{
    WindowRequest request;
    request.data = &data;
    request.entry = MenuTable::instance().find(windowClass);
    std::unique_ptr<QWidget> window(WindowRegistry::create(windowClass, request));
    if (window)
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}
