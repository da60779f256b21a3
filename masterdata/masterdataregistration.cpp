#include "masterdataregistration.h"

#include "customerwindow.h"
#include "menuregistry.h"
#include "staffwindow.h"
#include "tmain.h"

namespace
{

// A child window made on the main window's data module.
template <class Window> void addChild(const char *windowClass)
{
    WindowRegistry::add(QString::fromLatin1(windowClass), [](const WindowRequest &) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new Window(main->data()) : nullptr;
    });
}

} // namespace

void registerMasterdataWindows()
{
    addChild<TFormkhgl>("TFormkhgl");
    addChild<TFormRsda>("TFormRsda");
}
