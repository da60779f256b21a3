#include "reportservice.h"

#include <QDir>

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
