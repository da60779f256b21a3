#pragma once

#include "preparedreport.h"
#include "reportdata.h"
#include "reporttemplate.h"

// Fills a template from a report's data sets and variables and lays it out on pages; a table
// wider than the paper's printable width is shrunk to fit it, onto a turned or larger paper
// where its text would otherwise fall below the smallest legible size (see PageFit).
class ReportBuilder
{
public:
    ReportBuilder(const ReportTemplate &report, const ReportData &data);
    PreparedReport build() const;

private:
    // `smallest`: the size in points, as laid out here, no figure shrinks below.
    PreparedReport layOut(double smallest) const;

    const ReportTemplate &m_template;
    const ReportData &m_data;
};
