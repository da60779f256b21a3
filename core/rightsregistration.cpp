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
    WindowRegistry::add(QStringLiteral("TFormGxgl"), [](const WindowRequest &) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new TFormGxgl(main->data()) : nullptr;
    });
    WindowRegistry::add(QStringLiteral("TFormDht"), [](const WindowRequest &) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new TFormDht(main->data()) : nullptr;
    });
    WindowRegistry::add(QStringLiteral("TFormXtsz"), [](const WindowRequest &r) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new TFormXtsz(main->data(), main->programFolder(), r.owner) : nullptr;
    });
    // The menu's "修改密码": the logged-in operator's own password.
    WindowRegistry::add(QStringLiteral("TFormAppend_user"),
                        [](const WindowRequest &r) -> QWidget * {
                            Tmain *main = Tmain::instance();
                            if (!main)
                                return nullptr;
                            auto *dialog = new TFormAppend_user(
                                main->data(), TFormAppend_user::Mode::OwnPassword,
                                LoginSettings::read(main->programFolder()), r.owner);
                            dialog->LoadUser(main->data().loginState().CurUserId);
                            return dialog;
                        });
}
