#pragma once

#include "reporttemplate.h"

#include <QString>

// The paper a template's table prints on. A table wider than its paper's printable width is
// drawn smaller to fit it, but never with text below celltextfit::SmallestPoints: past that
// it goes onto the same paper turned, or a larger one, and the operator is told.
struct PageFit {
    PageSetup page;   // the template's own, or the turned or larger paper it goes onto
    double scale = 1; // at most 1: how much smaller the table is drawn to fit `page`
    QString notice;   // why the paper changed, for the operator; empty when it did not
};

namespace pagefit
{

PageFit fit(const ReportTemplate &report);

// The smallest text size any cell with text prints in before any shrinking, in points; the
// template's default size when no cell has text.
double smallestText(const ReportTemplate &report);

// "A4纵向", "A5横向", "241×140毫米".
QString paperName(const PageSetup &page);

} // namespace pagefit
