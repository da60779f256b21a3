/*
 * Holds one printout's template, data sets, variables and last load error. Each prepare call
 * expands the repeated columns against the current data, then hands the result to ReportBuilder,
 * so later setVariable or addDataSet calls take effect on the next prepare or export.
 */
#include "report.h"

#include "repeatedcolumns.h"
#include "reportbuilder.h"
#include "reportoutput.h"
#include "templatereader.h"

Report::Report() = default;

void Report::clear()
{
    // The template and last error are reset here as well.
    m_fileName.clear();
    m_data.clear();
    m_template = ReportTemplate();
    m_error.clear();
}

void Report::setFileName(const QString &path)
{
    m_fileName = path;
}

void Report::addDataSet(const QString &name, std::shared_ptr<const ReportDataSource> source)
{
    m_data.addDataSet(name, std::move(source));
}

void Report::setVariable(const QString &name, const QVariant &value)
{
    m_data.variables().set(name, value);
}

bool Report::load()
{
    return loadFrom(m_fileName);
}

bool Report::loadFrom(const QString &path)
{
    TemplateError error;
    const auto read = templatereader::readFile(path, &error);
    // A failed read leaves an empty template in place of the previous one, alongside the error
    // text.
    m_template = read.value_or(ReportTemplate());
    m_error = read ? QString() : error.describe();
    return read.has_value();
}

void Report::setTemplate(const ReportTemplate &report)
{
    m_template = report;
    m_error.clear();
}

PreparedReport Report::prepare() const
{
    return ReportBuilder(repeatedcolumns::expanded(m_template, m_data), m_data).build();
}

PreparedReport Report::prepare(const PageSetup &page) const
{
    // The given page replaces the template's after expansion, so the column widths are those the
    // expansion produced.
    ReportTemplate changed = repeatedcolumns::expanded(m_template, m_data);
    changed.page = page;
    return ReportBuilder(changed, m_data).build();
}

bool Report::exportPdf(const QString &path, QString *error) const
{
    return reportoutput::writePdf(prepare(), path, error);
}

bool Report::exportXlsx(const QString &path, QString *error) const
{
    return reportoutput::writeXlsx(prepare(), path, error);
}
