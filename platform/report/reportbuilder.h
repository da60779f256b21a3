#pragma once

#include "preparedreport.h"
#include "reportdata.h"
#include "reporttemplate.h"

// Fills a template from a report's data sets and variables and lays it out on pages.
class ReportBuilder
{
public:
    ReportBuilder(const ReportTemplate &report, const ReportData &data);
    PreparedReport build() const;

private:
    const ReportTemplate &m_template;
    const ReportData &m_data;
};
