#include "printeroutput.h"

#include "reportoutput.h"
#include "reportpainter.h"

#include <QPainter>
#include <QPrinter>

namespace reportoutput
{

bool print(const PreparedReport &report, QPrinter &printer, int first, int last)
{
    // The print dialog's "打印到文件" makes the printer a PDF file: Qt's own PDF of the printer
    // would name the characters the CJK font shares with radicals by the radicals.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return writePdfPages(report, printer.outputFileName(), first, last);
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
