#include "masterdataregistration.h"

#include "chargeswindow.h"
#include "materialswindow.h"
#include "menuregistry.h"
#include "tdata.h"
#include "tmain.h"
#include "transportwindows.h"
#include "unitwindows.h"
#include "warehousewindow.h"

namespace
{

// A catalogue window made on the program's connection.
template <class Window> void addCatalogue(const char *windowClass)
{
    WindowRegistry::add(QLatin1String(windowClass), [](const WindowRequest &) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new Window(main->data()) : nullptr;
    });
}

} // namespace

void registerMasterdataWindows()
{
    addCatalogue<TFormWzflgl>("TFormWzflgl");
    addCatalogue<TFormXlbzflgl>("TFormXlbzflgl");
    addCatalogue<TFormjldw>("TFormjldw");
    addCatalogue<TFormSffs>("TFormSffs");
    addCatalogue<TFormCkzlgl>("TFormCkzlgl");
    addCatalogue<TFormNbysbz>("TFormNbysbz");
    addCatalogue<TFormClgl>("TFormClgl");
}
