/*
 * Registers one window factory per class name: one per statement window spec, each building a
 * StatementWindow with that spec, and two dedicated windows. Each factory returns null instead of
 * a window when the request lacks the data it needs.
 */
#include "statementregistration.h"

#include "batchprintwindow.h"
#include "batchreport.h"
#include "menuregistry.h"
#include "monthlydetailwindow.h"
#include "statementwindow.h"
#include "statementwindows.h"
#include "tdata.h"
#include "tmain.h"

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

    WindowRegistry::add(QStringLiteral("TFormPldy"), [](const WindowRequest &r) -> QWidget * {
        // The batch print window also needs the main window for its selected contracts; without
        // either it is not built.
        if (!r.data || !r.main)
            return nullptr;
        return new TFormPldy(*r.data, r.main->SelectedContracts,
                             std::make_unique<BatchReport>(r.data->reports()));
    });
}
