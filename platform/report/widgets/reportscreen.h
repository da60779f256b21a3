#pragma once

#include <functional>

class QWidget;
class Report;
class ReportService;

// A report on the screen and on the printer: the preview, the default printer and the
// designer, of a report already loaded or of a numbered template of the report folder.
namespace reportscreen
{

// While set, a report about to be previewed or printed is handed to it instead, as tests
// stand in for the screen and the printer; an empty function restores them.
void setOutputInterceptor(std::function<void(const Report &)> intercept);
// Whether the report went to the interceptor: a preview of a look of its own (the grid
// printer's) asks first.
bool intercepted(const Report &report);

// Modal preview with the report's buttons.
void preview(const Report &report, QWidget *parent = nullptr);
// On the default printer, without a dialog; a message when no printer is installed.
bool print(const Report &report, QWidget *parent = nullptr);
// Modal designer on the template; true when it was saved under the file name.
bool design(Report &report, QWidget *parent = nullptr);

// A missing template is told with its number, and the operator who may design is offered
// "报表设计" on a new one; a template that cannot be read is told in a message. Either way
// the shipped layout is shown or printed where there is one. False whenever nothing was
// shown or printed.
bool previewReport(ReportService &reports, int number, QWidget *parent = nullptr);
bool printReport(ReportService &reports, int number, QWidget *parent = nullptr);
// Opens the designer on the template, or on a new one under that number that the
// designer's save creates; true when it was saved.
bool designReport(ReportService &reports, int number, QWidget *parent = nullptr);

} // namespace reportscreen
