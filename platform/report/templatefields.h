#pragma once

#include <QList>
#include <QString>

class ReportData;
class ReportDataSource;
struct Band;
struct ReportTemplate;

// The names a template uses that the data of its printout does not provide: a field of a
// data set, a variable, a data set of a band or of a summary, a group field. A template
// naming one would print blanks where its figures belong (a whole amount column, a total
// without its figure), so such a template is told and not printed.
namespace templatefields
{

struct Unknown {
    int line = 0;  // of the template file; 0 when not read from one
    QString name;  // as the template writes it
    QString where; // "字段", "汇总", "数据集", "分组字段", "重复列变量"
};

// A data set that has no fields at all (one never opened) tells nothing of its fields, so
// none of them is taken as unknown.
QList<Unknown> unknown(const ReportTemplate &report, const ReportData &data);

// The data set a band's fields are read from: a detail band's own, a group band's detail
// band's; nullptr for the other bands.
const ReportDataSource *ownDataSet(const QList<Band> &bands, int index, const ReportData &data);

// The unknown names of one cell's text, `own` the data set of its band (or nullptr).
QList<Unknown> unknownInText(const QString &text, const ReportData &data,
                             const ReportDataSource *own);

// Those of `unknown` that `alike` does not name too (at the same kind of place): what a
// site's template names past what the shipped layout names. A name of the shipped layout
// that a window leaves out on purpose prints blank there as well, and is no fault of the
// site's file.
QList<Unknown> beyond(QList<Unknown> unknown, const QList<Unknown> &alike);

// "第 12 行：字段“fyx”本报表没有提供", one line each.
QString describe(const QList<Unknown> &unknown);

} // namespace templatefields
