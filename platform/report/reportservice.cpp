#include "reportservice.h"

#include "reporttemplates.h"
#include "templatefields.h"
#include "templatereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ReportService::ReportService(const QString &reportDir) : m_reportDir(reportDir)
{
    m_report.setGlobalVariables(&m_globals);
}

QString ReportService::templatePath(int number) const
{
    return QDir(m_reportDir).filePath(QString::number(number) + QStringLiteral(".apt"));
}

void ReportService::setCompanyVariables(const QString &companyName, const QString &address,
                                        const QString &phone, const QString &operatorName)
{
    m_globals.clear();
    m_globals.set(QStringLiteral("公司名称"), companyName);
    m_globals.set(QStringLiteral("公司地址"), address);
    m_globals.set(QStringLiteral("联系电话"), phone);
    setOperatorVariable(operatorName);
}

void ReportService::setOperatorVariable(const QString &operatorName)
{
    m_globals.set(QStringLiteral("开票人"), operatorName);
}

void ReportService::clearReport()
{
    m_report.clear();
}

// What the site's template names that the printout's data does not provide, past what the
// shipped layout names too.
QList<templatefields::Unknown> ReportService::unknownBeyondShipped(int number) const
{
    const QList<templatefields::Unknown> unknown =
        templatefields::unknown(m_report.reportTemplate(), m_report.data());
    if (unknown.isEmpty())
        return unknown;
    const auto shipped = templatereader::readFile(reporttemplates::shippedPath(number), nullptr);
    return shipped
               ? templatefields::beyond(unknown, templatefields::unknown(*shipped, m_report.data()))
               : unknown;
}

ReportService::Loaded ReportService::loadTemplate(int number)
{
    const QString path = templatePath(number);
    m_report.setFileName(path);
    Loaded loaded;
    const QString fileName = QFileInfo(path).fileName();
    // A file removed at a site is told with its number, and whoever may design is offered the
    // designer (which starts from the shipped layout).
    if (!QFileInfo::exists(path)) {
        loaded.missing = true;
        loaded.problem =
            QStringLiteral("报表文件不存在，请与管理员联系！\n报表编号：%1").arg(number);
    } else if (!m_report.load()) {
        loaded.problem = QStringLiteral("报表模板“%1”有错误，无法使用：\n%2")
                             .arg(fileName, m_report.lastError());
    } else if (const auto unknown = unknownBeyondShipped(number); !unknown.isEmpty()) {
        // Printed as it stands, the template would leave blanks where its figures belong.
        loaded.problem = QStringLiteral("报表模板“%1”用到了本报表没有的字段，无法使用：\n%2")
                             .arg(fileName, templatefields::describe(unknown));
    } else {
        loaded.ready = true;
        return loaded;
    }
    // A missing, damaged or cut file does not stop the printout: the shipped layout stands in.
    const QString shipped = reporttemplates::shippedPath(number);
    if (QFile::exists(shipped) && m_report.loadFrom(shipped)) {
        loaded.ready = true;
        loaded.shipped = true;
    }
    return loaded;
}

QString ReportService::Loaded::told() const
{
    return shipped ? problem + QStringLiteral("\n\n这次按程序自带的格式打印。") : problem;
}
