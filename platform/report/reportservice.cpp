#include "reportservice.h"

#include "messages.h"
#include "templatestarter.h"

#include <QDir>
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

bool ReportService::loadTemplate(int number, QWidget *parent)
{
    const QString path = templatePath(number);
    if (!QFileInfo::exists(path)) {
        tellMissing(number, parent);
        return false;
    }
    m_report.setFileName(path);
    if (m_report.load())
        return true;
    Messages::warning(parent, QStringLiteral("报表模板“%1”有错误，无法使用：\n%2")
                                  .arg(QFileInfo(path).fileName(), m_report.lastError()));
    return false;
}

// The template may have been removed at a site: the operator learns which, and whoever may
// design can lay a new one out at once from the data the window handed over.
void ReportService::tellMissing(int number, QWidget *parent)
{
    const QString missing =
        QStringLiteral("报表文件不存在，请与管理员联系！\n报表编号：%1").arg(number);
    if (!m_mayDesign || !m_mayDesign()) {
        Messages::warning(parent, missing);
        return;
    }
    if (Messages::askYesNo(parent, missing + QStringLiteral("\n\n是否用“报表设计”新建这个报表？"),
                           Messages::Icon::Warning))
        designReport(number, parent);
}

bool ReportService::previewReport(int number, QWidget *parent)
{
    if (!loadTemplate(number, parent))
        return false;
    m_report.preview(parent);
    return true;
}

bool ReportService::printReport(int number, QWidget *parent)
{
    return loadTemplate(number, parent) && m_report.print(parent);
}

bool ReportService::designReport(int number, QWidget *parent)
{
    const QString path = templatePath(number);
    m_report.setFileName(path);
    if (!QFileInfo::exists(path)) {
        m_report.setTemplate(starterTemplate(m_report.data()));
    } else if (!m_report.load()) {
        const QString question =
            QStringLiteral("报表模板“%1”有错误，无法打开：\n%2\n\n是否新建一个空白模板？"
                           "保存时原文件会保留为“%1.bak”。")
                .arg(QFileInfo(path).fileName(), m_report.lastError());
        if (!Messages::askYesNo(parent, question))
            return false;
        m_report.setTemplate(starterTemplate(m_report.data()));
    }
    return m_report.design(parent);
}
