#pragma once

#include "report.h"

#include <QString>
#include <functional>

class QWidget;

// The numbered templates of the report folder ("<number>.apt") and the one shared report
// every window prints through. The data module owns one; a window clears the report, adds
// its variables and data sets, then previews, prints or designs a template by its number.
class ReportService
{
public:
    explicit ReportService(const QString &reportDir = QString());

    QString reportDir() const { return m_reportDir; }
    void setReportDir(const QString &dir) { m_reportDir = dir; }
    QString templatePath(int number) const;

    Report &report() { return m_report; }

    // Variables every template sees.
    ReportVariables &globalVariables() { return m_globals; }
    // "公司名称", "公司地址", "联系电话" and "开票人", after emptying the global list.
    void setCompanyVariables(const QString &companyName, const QString &address,
                             const QString &phone, const QString &operatorName);
    // "开票人", which follows the operator logged in.
    void setOperatorVariable(const QString &operatorName);

    // The preview's usual buttons, and the same without "print" for the bill windows; a
    // window copies one into report() before previewing and the usual set back after.
    static PreviewButtons initButtons() { return previewbuttons::all(); }
    static PreviewButtons noPrintButtons() { return previewbuttons::withoutPrint(); }

    // Whether the operator may design templates, asked when a template is missing; without
    // it nobody is offered the designer.
    void setMayDesign(std::function<bool()> mayDesign) { m_mayDesign = std::move(mayDesign); }

    // Empties the shared report: file name, data sets, variables.
    void clearReport();
    // A missing template is told with its number, and the operator who may design is offered
    // "报表设计" on a new one; a template that cannot be read is told in a message. False
    // whenever nothing was shown or printed.
    bool previewReport(int number, QWidget *parent = nullptr);
    bool printReport(int number, QWidget *parent = nullptr);
    // Opens the designer on the template, or on a new one under that number that the
    // designer's save creates; true when it was saved.
    bool designReport(int number, QWidget *parent = nullptr);

private:
    // The template read into the report; false (and a message) if not.
    bool loadTemplate(int number, QWidget *parent);
    void tellMissing(int number, QWidget *parent);

    QString m_reportDir;
    ReportVariables m_globals;
    Report m_report;
    std::function<bool()> m_mayDesign;
};
