#include "statementregistration.h"

#include "menuregistry.h"
#include "monthlydetailwindow.h"
#include "statementwindow.h"
#include "statementwindows.h"

void registerStatementWindows()
{
    for (const StatementWindowSpec &spec : statementWindows()) {
        WindowRegistry::add(spec.windowClass, [&spec](const WindowRequest &r) -> QWidget * {
            return r.data ? new StatementWindow(*r.data, spec) : nullptr;
        });
    }

    WindowRegistry::add(QStringLiteral("TFormyZfjsmx"), [](const WindowRequest &r) -> QWidget * {
        return r.data ? new TFormyZfjsmx(*r.data) : nullptr;
    });
}
