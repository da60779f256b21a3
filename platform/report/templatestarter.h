#pragma once

#include "reportdata.h"
#include "reporttemplate.h"

// The template a design starts from when its number has none yet: the company name as a
// title, the first data set's fields as a ruled table, page numbers at the foot.
ReportTemplate starterTemplate(const ReportData &data);
