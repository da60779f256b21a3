/*
 * Registers four window factories with WindowRegistry under their class names. Each lambda builds
 * its window from the WindowRequest and returns nullptr when the request lacks what that window
 * needs.
 */
#include "rightsregistration.h"

#include "menuregistry.h"
#include "navchart.h"
#include "operatordialog.h"
#include "rightswindow.h"
#include "settingsdialog.h"
#include "tdata.h"
#include "tmain.h"

void registerAdministrationWindows()
{
    WindowRegistry::add(QStringLiteral("TFormGxgl"), [](const WindowRequest &r) -> QWidget * {
        return r.data ? new TFormGxgl(*r.data) : nullptr;
    });
    WindowRegistry::add(QStringLiteral("TFormDht"), [](const WindowRequest &r) -> QWidget * {
        return r.data ? new TFormDht(*r.data, r.main) : nullptr;
    });
    WindowRegistry::add(QStringLiteral("TFormXtsz"), [](const WindowRequest &r) -> QWidget * {
        if (!r.main)
            return nullptr;
        // The reload callback captures the main window, so a saved settings change is applied
        // through LoadCompanySettings.
        return new TFormXtsz(
            r.main->data(), r.main->programFolder(),
            [main = r.main] { main->LoadCompanySettings(); }, r.owner);
    });
    // The menu's "修改密码": the logged-in operator's own password.
    WindowRegistry::add(
        QStringLiteral("TFormAppend_user"), [](const WindowRequest &r) -> QWidget * {
            // Both the main window and the login are needed: one gives the program folder for
            // LoginSettings, the other the current operator's id.
            if (!r.main || !r.login)
                return nullptr;
            auto *dialog =
                new TFormAppend_user(*r.data, TFormAppend_user::Mode::OwnPassword,
                                     LoginSettings::read(r.main->programFolder()), r.owner);
            // Loads the logged-in operator's own record, so the dialog changes only that
            // operator's password.
            dialog->LoadUser(r.login->CurUserId);
            return dialog;
        });
}
