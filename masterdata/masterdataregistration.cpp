#include "masterdataregistration.h"

#include "contractregister.h"
#include "menuregistry.h"
#include "tmain.h"

void registerMasterdataWindows()
{
    WindowRegistry::add(QStringLiteral("TFormhtList"), [](const WindowRequest &) -> QWidget * {
        Tmain *main = Tmain::instance();
        return main ? new TFormhtList(main->data()) : nullptr;
    });
}
