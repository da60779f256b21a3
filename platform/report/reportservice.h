#pragma once

#include "report.h"
#include "templatefields.h"

#include <QString>
#include <functional>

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

    // Whether the operator may design, asked when a template is missing.
    bool mayDesign() const { return m_mayDesign && m_mayDesign(); }

    // Empties the shared report: file name, data sets, variables.
    void clearReport();

    // How a numbered template came into the shared report.
    struct Loaded {
        bool ready = false;   // a template is loaded: the site's, or the shipped one
        bool missing = false; // the site's file is not there
        bool shipped = false; // the shipped layout stands in for the site's file
        // Why the site's file was not used, in words for the operator; empty when it was.
        QString problem;
        // The problem, and that the shipped layout prints in its place where it does.
        QString told() const;
    };
    // Reads the site's template of the number into the report, its file name set to it; a
    // missing or damaged file, or one naming what the report's data does not provide, is
    // replaced by the layout the program ships for the number.
    Loaded loadTemplate(int number);
    // The preview, printing and design of a numbered template, with what they tell the
    // operator, are in widgets/reportscreen.h.

private:
    QList<templatefields::Unknown> unknownBeyondShipped(int number) const;

    QString m_reportDir;
    ReportVariables m_globals;
    Report m_report;
    std::function<bool()> m_mayDesign;
};
