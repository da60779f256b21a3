// Shows the sample bill in the print preview and in the designer and saves a picture of
// each window, for checking the screens by eye: report_demo <folder>.

#include "reportdesigner.h"
#include "reportfixture.h"
#include "reportpageview.h"
#include "reportpreviewdialog.h"
#include "reportservice.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QThread>

namespace
{

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    ReportService service(QStringLiteral(QINTRA_REPORT_SAMPLES));
    service.setCompanyVariables(QStringLiteral("宏达建筑租赁公司"), QStringLiteral("杭州市滨江区"),
                                QStringLiteral("0571-88888888"), QStringLiteral("张三"));
    Report &report = service.report();
    reportfixture::fillBill(report);
    report.setFileName(service.templatePath(1003));
    if (!report.load())
        return 1;

    ReportPreviewDialog preview(report.prepare(), ReportService::noPrintButtons());
    preview.setRelayout([&report](const PageSetup &page) { return report.prepare(page); });
    preview.show();
    settle();
    preview.grab().save(out.filePath(QStringLiteral("preview.png")));
    preview.action(PreviewButton::Last)->trigger();
    preview.pageView()->setFit(ReportPageView::Fit::Page);
    settle();
    preview.grab().save(out.filePath(QStringLiteral("preview-page2.png")));
    preview.hide();

    ReportDesigner designer(report.fileName(), report.reportTemplate(), report.data());
    designer.show();
    designer.grid()->setCurrentIndex(designer.grid()->model()->index(5, 3));
    settle();
    designer.grab().save(out.filePath(QStringLiteral("designer.png")));
    return 0;
}
