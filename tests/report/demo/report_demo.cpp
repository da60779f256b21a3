// Shows the sample bill in the print preview and in the designer, and a list whose long
// remarks wrap and grow their rows, and saves a picture of each window, for checking the
// screens by eye: report_demo <folder>.

#include "reportdesigner.h"
#include "reportfixture.h"
#include "reportpageview.h"
#include "reportpreviewdialog.h"
#include "reportservice.h"
#include "templatereader.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QThread>

namespace
{

// Pumps the event loop twenty times with a 25 ms pause each, about half a second in all, so a
// window just shown or changed has laid out and painted before it is grabbed.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(25);
    }
}

// Returned materials, every third with a remark long enough to need several lines.
const char WrappedList[] = R"(qintra-report 1
page size=A5 orientation=landscape margins=10,10,10,10
columns 14 40 30 20 86
band title
row height=10
  cell col=1 colspan=5 text="[公司名称]退料备注清单" size=14 bold=yes align=center
band pageheader
row height=7 border=all bold=yes align=center
  cell text="序号"
  cell text="材料名称"
  cell text="规格"
  cell text="数量"
  cell text="备注"
band detail data=退料
row height=6 border=all
  cell text="[#row]" align=center
  cell text="[clmc]"
  cell text="[clgg]" shrink=yes
  cell text="[sl]" align=right
  cell text="[bz]" wrap=yes
band pagefooter
row height=6
  cell col=1 colspan=5 text="第[#page]页 共[#pages]页" align=center
end
)";

void showWrappedList(ReportService &service, const QDir &out)
{
    Report &report = service.report();
    // The service's report still holds the bill's data sets from main, so it is cleared before the
    // list's template and rows go in.
    report.clear();
    report.setTemplate(*templatereader::read(WrappedList, nullptr));
    // Field names are listed in the order each appended row gives its values, and they match the
    // [clmc], [clgg], [sl] and [bz] cells of the template.
    auto rows = std::make_shared<MemoryDataSource>(
        QStringList{QStringLiteral("clmc"), QStringLiteral("clgg"), QStringLiteral("sl"),
                    QStringLiteral("bz")});
    const QString remark = QStringLiteral("甲方称此批钢管在工地被压弯十二根，已拍照留存，"
                                          "待双方现场核对后按合同约定的赔偿标准另行结算");
    // Thirty rows with quantities 10 to 300; rows 3, 6, … 30 (ten rows) get the long remark, so
    // only those wrapped cells should make their rows taller.
    for (int i = 1; i <= 30; ++i)
        rows->appendRow({QStringLiteral("钢管"), QStringLiteral("Φ48×3.5×6000加厚型"),
                         qint64(i * 10), i % 3 == 0 ? remark : QStringLiteral("完好")});
    report.addDataSet(QStringLiteral("退料"), rows);
    ReportPreviewDialog preview(report.prepare(), ReportService::initButtons());
    // When the page setup changes in the preview, it rebuilds the pages by preparing the report
    // again for that setup; the lambda holds the report by reference.
    preview.setRelayout([&report](const PageSetup &page) { return report.prepare(page); });
    preview.resize(1280, 900);
    preview.show();
    settle();
    preview.grab().save(out.filePath(QStringLiteral("preview-wrapped.png")));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Pictures go to the folder given as the first argument, else to the current directory.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    ReportService service(QStringLiteral(QINTRA_REPORT_SAMPLES));
    service.setCompanyVariables(QStringLiteral("宏达建筑租赁公司"), QStringLiteral("杭州市滨江区"),
                                QStringLiteral("0571-06318888"), QStringLiteral("张三"));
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
    // Jumps to the last page and fits it whole in the view before the second picture.
    preview.action(PreviewButton::Last)->trigger();
    preview.pageView()->setFit(ReportPageView::Fit::Page);
    settle();
    preview.grab().save(out.filePath(QStringLiteral("preview-page2.png")));
    preview.hide();

    ReportDesigner designer(report.fileName(), report.reportTemplate(), report.data());
    designer.show();
    // Selects the grid cell at row 5, column 3, so the picture shows a selected cell.
    designer.grid()->setCurrentIndex(designer.grid()->model()->index(5, 3));
    settle();
    designer.grab().save(out.filePath(QStringLiteral("designer.png")));
    designer.hide();

    // Runs last because it clears the shared report that the bill preview and designer used.
    showWrappedList(service, out);
    return 0;
}
