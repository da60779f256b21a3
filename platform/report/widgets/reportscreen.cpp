#include "reportscreen.h"

#include "messages.h"
#include "printeroutput.h"
#include "reportdesigner.h"
#include "reportpreviewdialog.h"
#include "reportservice.h"
#include "reporttemplates.h"
#include "templatestarter.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <functional>

namespace reportscreen
{

namespace
{

std::function<void(const Report &)> &outputInterceptor()
{
    static std::function<void(const Report &)> intercept;
    return intercept;
}

// Laid out for the printer, with a word to the operator when the paper had to change for the
// text to stay legible (the preview tells it itself).
PreparedReport preparedAndTold(const Report &report, QWidget *parent)
{
    PreparedReport prepared = report.prepare();
    if (!prepared.notice.isEmpty())
        Messages::info(parent, prepared.notice);
    return prepared;
}

} // namespace

void setOutputInterceptor(std::function<void(const Report &)> intercept)
{
    outputInterceptor() = std::move(intercept);
}

bool intercepted(const Report &report)
{
    if (!outputInterceptor())
        return false;
    outputInterceptor()(report);
    return true;
}

void preview(const Report &report, QWidget *parent)
{
    if (intercepted(report))
        return;
    ReportPreviewDialog dialog(report.prepare(), report.previewButtons(), parent);
    dialog.setRelayout([&report](const PageSetup &page) { return report.prepare(page); });
    dialog.exec();
}

bool print(const Report &report, QWidget *parent)
{
    if (intercepted(report))
        return true;
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        Messages::warning(parent, QStringLiteral("没有安装打印机，无法打印！"));
        return false;
    }
    QPrinter device(printer, QPrinter::HighResolution);
    const PreparedReport prepared = preparedAndTold(report, parent);
    return reportoutput::print(prepared, device, 0, prepared.pageCount() - 1);
}

bool design(Report &report, QWidget *parent)
{
    ReportDesigner designer(report.fileName(), report.reportTemplate(), report.data(), parent);
    designer.exec();
    if (!designer.wasSaved())
        return false;
    report.setTemplate(designer.savedTemplate());
    return true;
}

namespace
{

// The template may have been removed at a site: the operator learns which, and whoever may
// design can lay a new one out at once from the data the window handed over.
// True when a new one was designed and saved, which then prints.
bool tellMissing(ReportService &reports, int number, const QString &missing, QWidget *parent)
{
    if (!reports.mayDesign()) {
        Messages::warning(parent, missing);
        return false;
    }
    return Messages::askYesNo(parent,
                              missing + QStringLiteral("\n\n是否用“报表设计”新建这个报表？")) &&
           designReport(reports, number, parent);
}

// The template read into the shared report, the shipped layout in place of a site's file
// that is damaged or names what the report lacks, with a word to the operator; false (and a
// message) if there is none to print. A missing file is told, with the designer offered,
// and the shipped layout (or what the designer saved) printed.
bool loadTemplate(ReportService &reports, int number, QWidget *parent)
{
    const ReportService::Loaded loaded = reports.loadTemplate(number);
    if (loaded.missing) {
        return tellMissing(reports, number, loaded.told(), parent) || loaded.ready;
    }
    if (!loaded.problem.isEmpty())
        Messages::warning(parent, loaded.told());
    return loaded.ready;
}

} // namespace

bool previewReport(ReportService &reports, int number, QWidget *parent)
{
    if (!loadTemplate(reports, number, parent))
        return false;
    preview(reports.report(), parent);
    return true;
}

bool printReport(ReportService &reports, int number, QWidget *parent)
{
    return loadTemplate(reports, number, parent) && print(reports.report(), parent);
}

bool designReport(ReportService &reports, int number, QWidget *parent)
{
    Report &report = reports.report();
    const QString path = reports.templatePath(number);
    const QString shipped = reporttemplates::shippedPath(number);
    report.setFileName(path);
    // A new or unreadable template starts from the shipped layout where there is one.
    const auto startAfresh = [&] {
        if (!QFile::exists(shipped) || !report.loadFrom(shipped))
            report.setTemplate(starterTemplate(report.data()));
    };
    if (!QFileInfo::exists(path)) {
        startAfresh();
    } else if (!report.load()) {
        const QString error = report.lastError();
        const QString start = QFile::exists(shipped) ? QStringLiteral("程序自带的格式")
                                                     : QStringLiteral("一个空白模板");
        const QString question =
            QStringLiteral("报表模板“%1”有错误，无法打开：\n%2\n\n是否从%3重新设计？"
                           "保存时原文件会保留为“%1.bak”。")
                .arg(QFileInfo(path).fileName(), error, start);
        if (!Messages::askYesNo(parent, question))
            return false;
        startAfresh();
    }
    return design(report, parent);
}

} // namespace reportscreen
