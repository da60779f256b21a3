#pragma once

#include "reporttemplate.h"

class ReportData;

namespace repeatedcolumns
{

// The template as it prints with this data: each column with a cell marked `repeat` becomes
// one column per entry of the list variable it names ("field=caption" entries, a list or
// one text separated by ";"), of the column's width, "@field" and "@caption" in the
// column's own cells replaced by the entry's; an empty list drops the column. Cells spanning
// the column widen or narrow with it, and columns that fitted the page as designed are
// narrowed to fit it still.
ReportTemplate expanded(const ReportTemplate &source, const ReportData &data);

} // namespace repeatedcolumns
