#include "statementregistration.h"

#include "menuregistry.h"
#include "statementwindow.h"
#include "statementwindows.h"

void registerStatementWindows()
{
    for (const StatementWindowSpec &spec : statementWindows()) {
        WindowRegistry::add(spec.windowClass, [&spec](const WindowRequest &r) -> QWidget * {
            return r.data ? new StatementWindow(*r.data, spec) : nullptr;
        });
    }
}
