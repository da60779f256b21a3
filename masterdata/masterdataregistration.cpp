#include "masterdataregistration.h"

#include "chargeswindow.h"
#include "contractregister.h"
#include "customerwindow.h"
#include "materialswindow.h"
#include "menuregistry.h"
#include "staffwindow.h"
#include "tdata.h"
#include "tmain.h"
#include "transportwindows.h"
#include "unitwindows.h"
#include "warehousewindow.h"

namespace
{

// A child window made on the main window's data module.
template <class Window> void addChild(const char *windowClass)
{
    WindowRegistry::add(QLatin1String(windowClass), [](const WindowRequest &) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new Window(main->data()) : nullptr;
    });
}

} // namespace

void registerMasterdataWindows()
{
    addChild<TFormWzflgl>("TFormWzflgl");
    addChild<TFormXlbzflgl>("TFormXlbzflgl");
    addChild<TFormjldw>("TFormjldw");
    addChild<TFormSffs>("TFormSffs");
    addChild<TFormCkzlgl>("TFormCkzlgl");
    addChild<TFormNbysbz>("TFormNbysbz");
    addChild<TFormClgl>("TFormClgl");
    addChild<TFormkhgl>("TFormkhgl");
    addChild<TFormRsda>("TFormRsda");
    addChild<TFormhtList>("TFormhtList");
}
