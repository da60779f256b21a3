#pragma once

#include "reportdata.h"
#include "reporttemplate.h"

// The template a design starts from when its number has none yet: the company name as a
// title, the fields of a header data set under it, the data set with the most rows as a
// ruled table, page numbers at the foot.
ReportTemplate starterTemplate(const ReportData &data);
