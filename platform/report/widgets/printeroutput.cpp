#include "printeroutput.h"

#include "reportpainter.h"

#include <QPainter>
#include <QPrinter>

namespace reportoutput
{

bool print(const PreparedReport &report, QPrinter &printer, int first, int last)
{
    printer.setFullPage(true);
    printer.setPageLayout(report.page.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    ReportPainter pages(report, painter);
    for (int i = first; i <= last && i < report.pageCount(); ++i) {
        if (i > first)
            printer.newPage();
        pages.paintPage(i);
    }
    return painter.end();
}

} // namespace reportoutput
