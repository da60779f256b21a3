#pragma once

#include "preparedreport.h"
#include "previewbuttons.h"
#include "reportdata.h"
#include "reporttemplate.h"

#include <QString>
#include <memory>

// The shared report through which every window prints a numbered template: a template file,
// the data sets and variables of one printout, and the preview's buttons.
class Report
{
public:
    Report();

    // Empties the file name, the data sets and the variables; the globals and the buttons stay.
    void clear();

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &path);

    void addDataSet(const QString &name, std::shared_ptr<const ReportDataSource> source);
    void setVariable(const QString &name, const QVariant &value);
    void setGlobalVariables(const ReportVariables *globals) { m_data.setGlobals(globals); }
    const ReportData &data() const { return m_data; }

    PreviewButtons previewButtons() const { return m_buttons; }
    void setPreviewButtons(PreviewButtons buttons) { m_buttons = buttons; }

    // Reads the template file; false when it is missing or malformed, with the reason in
    // lastError().
    bool load();
    // Reads another file (the built-in copy of a template), the file name staying as it is.
    bool loadFrom(const QString &path);
    QString lastError() const { return m_error; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    // A template not read from the file: a new one the designer starts with.
    void setTemplate(const ReportTemplate &report);

    // The loaded template filled from the data sets and variables and laid out on pages.
    PreparedReport prepare() const;
    PreparedReport prepare(const PageSetup &page) const;

    // The preview, the printer and the designer are in widgets/reportscreen.h.
    bool exportPdf(const QString &path, QString *error = nullptr) const;
    bool exportXlsx(const QString &path, QString *error = nullptr) const;

private:
    QString m_fileName;
    ReportData m_data;
    ReportTemplate m_template;
    QString m_error;
    PreviewButtons m_buttons = previewbuttons::all();
};
