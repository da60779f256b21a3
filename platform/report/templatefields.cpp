/*
 * Checks every name a template's bands and cells use against the data its printout gets, and
 * collects each name nothing answers as an Unknown with its template line. unknown walks the bands
 * in order and uses ownDataSet to find the data set each band's cells read from. It checks a
 * detail band's data set and group field, each cell's repeat variable, and then each parsed part
 * of the cell's text through known. beyond drops the entries a second list also names at the same
 * kind of place, and describe writes what is left, one line per entry.
 */
#include "templatefields.h"

#include "celltext.h"
#include "reportdata.h"
#include "reporttemplate.h"

#include <algorithm>

namespace templatefields
{

namespace
{

// Whether a data set answers a field; one without fields is given the benefit of the doubt.
bool hasField(const ReportDataSource &source, const QString &field)
{
    // An empty field list counts as answering any field, so a data set that has no fields yields
    // no unknown fields.
    return source.fieldNames().isEmpty() || source.fieldIndex(field) >= 0;
}

bool hasVariable(const ReportData &data, const QString &name)
{
    return data.variableNames().contains(name, Qt::CaseInsensitive);
}

// The names a repeated column fills in when it prints, "@field" and "@caption", taken as
// written: any other name with "@" (a mistyped "@feild", a "@caption2") stays as it is and
// would print blank.
bool repeatedEntry(const QString &name)
{
    return name == QLatin1String("@field") || name == QLatin1String("@caption");
}

// A bare name passes as a repeated-column entry, as a field of the band's own data set, or as a
// variable. A dotted field is looked up in its named data set; when no such set exists, the whole
// "set.field" is tried as a variable name. An aggregate needs a data set, the band's own when none
// is written, and a count needs no field.
bool known(const TextPart &part, const ReportData &data, const ReportDataSource *own)
{
    switch (part.kind) {
    case TextPart::Kind::Name:
        return repeatedEntry(part.text) || (own && hasField(*own, part.text)) ||
               hasVariable(data, part.text);
    case TextPart::Kind::Field: {
        if (repeatedEntry(part.field))
            return true;
        const ReportDataSource *source = data.dataSet(part.dataSet);
        return source ? hasField(*source, part.field)
                      : hasVariable(data, part.dataSet + u'.' + part.field);
    }
    case TextPart::Kind::Aggregate: {
        const ReportDataSource *source = part.dataSet.isEmpty() ? own : data.dataSet(part.dataSet);
        if (!source)
            return false;
        return part.function == TextPart::Function::Count || repeatedEntry(part.field) ||
               hasField(*source, part.field);
    }
    // Literals, page numbers, page counts and row numbers name nothing, so they fall through to
    // being known.
    case TextPart::Kind::Literal:
    case TextPart::Kind::PageNumber:
    case TextPart::Kind::PageCount:
    case TextPart::Kind::RowNumber:
        break;
    }
    return true;
}

// Rebuilds the name the way the template writes it: a bare name as is, a field as "set.field" or
// just "field", and an aggregate as function(argument). The function name comes from the table by
// the function's enum value, and a count takes the data set as its argument. For example, the sum
// of field amount in set orders gives "sum(orders.amount)".
QString written(const TextPart &part)
{
    if (part.kind == TextPart::Kind::Name)
        return part.text;
    const QString field = part.dataSet.isEmpty() ? part.field : part.dataSet + u'.' + part.field;
    if (part.kind != TextPart::Kind::Aggregate)
        return field;
    static const char *const names[] = {"sum", "count", "avg", "min", "max"};
    const QString argument = part.function == TextPart::Function::Count ? part.dataSet : field;
    return QLatin1String(names[int(part.function)]) + u'(' + argument + u')';
}

} // namespace

// A group header looks at the band below it and a group footer at the band above it. A data set
// comes back only when the band reached is a detail band, so a misplaced group band, or any other
// band, gets nullptr.
const ReportDataSource *ownDataSet(const QList<Band> &bands, int index, const ReportData &data)
{
    const Band &band = bands.at(index);
    const Band *detail = &band;
    if (band.kind == BandKind::GroupHeader && index + 1 < bands.size())
        detail = &bands.at(index + 1);
    else if (band.kind == BandKind::GroupFooter && index > 0)
        detail = &bands.at(index - 1);
    return detail->kind == BandKind::Detail ? data.dataSet(detail->dataSet) : nullptr;
}

QList<Unknown> unknownInText(const QString &text, const ReportData &data,
                             const ReportDataSource *own)
{
    QList<Unknown> out;
    // Text that fails to parse gives no parts here and so no unknowns. Each entry's line is left 0
    // for the caller to fill in.
    for (const TextPart &part : celltext::parse(text).value_or(QList<TextPart>())) {
        if (!known(part, data, own))
            out.append({0, written(part),
                        part.kind == TextPart::Kind::Aggregate ? QStringLiteral("汇总")
                                                               : QStringLiteral("字段")});
    }
    return out;
}

QList<Unknown> unknown(const ReportTemplate &report, const ReportData &data)
{
    QList<Unknown> out;
    for (int b = 0; b < report.bands.size(); ++b) {
        const Band &band = report.bands.at(b);
        const ReportDataSource *own = ownDataSet(report.bands, b, data);
        // A detail band whose data set is missing is reported once, for the set, and its group
        // field is checked only when the set exists.
        if (band.kind == BandKind::Detail) {
            if (!own)
                out.append({band.line.number, band.dataSet, QStringLiteral("数据集")});
            else if (!band.groupField.isEmpty() && !hasField(*own, band.groupField))
                out.append({band.line.number, band.groupField, QStringLiteral("分组字段")});
        }
        for (const TemplateRow &row : band.rows) {
            for (const TemplateCell &cell : row.cells) {
                if (!cell.repeat.isEmpty() && !hasVariable(data, cell.repeat))
                    out.append({cell.line.number, cell.repeat, QStringLiteral("重复列变量")});
                for (Unknown u : unknownInText(cell.text, data, own)) {
                    u.line = cell.line.number;
                    out.append(u);
                }
            }
        }
    }
    return out;
}

QList<Unknown> beyond(QList<Unknown> unknown, const QList<Unknown> &alike)
{
    // The name compares without case, but the place must match, so the same name reported as a
    // field in one list and as an aggregate in the other is kept.
    unknown.removeIf([&alike](const Unknown &u) {
        return std::any_of(alike.begin(), alike.end(), [&u](const Unknown &a) {
            return a.where == u.where && a.name.compare(u.name, Qt::CaseInsensitive) == 0;
        });
    });
    return unknown;
}

QString describe(const QList<Unknown> &unknown)
{
    QStringList lines;
    for (const Unknown &u : unknown) {
        const QString what = QStringLiteral("%1“%2”本报表没有提供").arg(u.where, u.name);
        lines << (u.line > 0 ? QStringLiteral("第 %1 行：%2").arg(u.line).arg(what) : what);
    }
    return lines.join(u'\n');
}

} // namespace templatefields
