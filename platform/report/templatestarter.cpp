/*
 * Builds a first template from the report data a design is given. detailDataSet picks the data set
 * to repeat, headingRows turns every other data set's fields into label-and-placeholder cells, and
 * starterTemplate lays out equal columns from the detail set's fields. The result is a title band,
 * then a page header of field names and a detail row of "[set.field]" placeholders when a detail
 * set exists, then a footer of page placeholders.
 */
#include "templatestarter.h"

#include <algorithm>

namespace
{

// A single cell spanning every column, centred, so title and footer text sits across the page
// whatever the column count.
TemplateRow spannedRow(double height, int columns, const QString &text)
{
    TemplateRow row;
    row.height = height;
    TemplateCell cell;
    cell.colSpan = columns;
    cell.text = text;
    cell.style.align = Qt::AlignHCenter;
    row.cells.append(cell);
    return row;
}

// The data set a new template repeats as its detail: the one with the most rows, so that a
// bill's lines are listed and not its one header row; of equals the last handed over, as
// windows hand their header before their lines.
QString detailDataSet(const ReportData &data)
{
    QString chosen;
    // Starting below zero lets a set with no rows still be chosen; with no data sets the name
    // stays empty.
    int most = -1;
    for (const QString &name : data.dataSetNames()) {
        const int rows = data.dataSet(name)->rowCount();
        if (rows >= most) {
            chosen = name;
            most = rows;
        }
    }
    return chosen;
}

// The fields of the other data sets, "name：[set.name]", one to a column under the title.
QList<TemplateRow> headingRows(const ReportData &data, const QString &detail, int columns)
{
    QList<TemplateRow> rows;
    // Starting at the count opens a row before the first field; fields then wrap every `columns`
    // cells, so 8 fields over 6 columns give rows of 6 and 2.
    int column = columns;
    for (const QString &name : data.dataSetNames()) {
        if (name == detail)
            continue;
        for (const QString &field : data.dataSet(name)->fieldNames()) {
            if (column == columns) {
                rows.append(TemplateRow());
                column = 0;
            }
            // %1 is the field and %2 the set, so field "no" of set "head" gives the label "no"
            // followed by the placeholder "[head.no]".
            rows.last().ensureCell(column++).text = QStringLiteral("%1：[%2.%1]").arg(field, name);
        }
    }
    return rows;
}

} // namespace

ReportTemplate starterTemplate(const ReportData &data)
{
    ReportTemplate report;
    const QString detailName = detailDataSet(data);
    const ReportDataSource *source = detailName.isEmpty() ? nullptr : data.dataSet(detailName);
    const QStringList fields = source ? source->fieldNames() : QStringList();
    // Six columns when there are no detail fields; otherwise one column per field.
    const int columns = fields.isEmpty() ? 6 : int(fields.size());
    if (columns > 8)
        report.page.orientation = QPageLayout::Landscape;
    // Each column gets an equal share, at least 12 and then rounded down: a content width of 190
    // over 6 columns gives 31.
    const double width = std::max(12.0, report.page.contentRect().width() / columns);
    report.columns = QList<double>(columns, std::floor(width));

    Band title;
    title.kind = BandKind::Title;
    title.rows.append(spannedRow(14, columns, QStringLiteral("[公司名称]")));
    title.rows.first().cells.first().style.size = 16;
    title.rows.first().cells.first().style.bold = true;
    title.rows += headingRows(data, detailName, columns);
    report.bands.append(title);

    if (source) {
        Band header;
        header.kind = BandKind::PageHeader;
        TemplateRow headings;
        headings.height = 7;
        headings.style.borders = BorderAll;
        headings.style.bold = true;
        headings.style.align = Qt::AlignHCenter;
        Band detail;
        detail.kind = BandKind::Detail;
        detail.dataSet = detailName;
        TemplateRow line;
        line.style.borders = BorderAll;
        for (int c = 0; c < columns; ++c) {
            headings.ensureCell(c).text = fields.at(c);
            line.ensureCell(c).text = QStringLiteral("[%1.%2]").arg(detail.dataSet, fields.at(c));
        }
        header.rows.append(headings);
        detail.rows.append(line);
        report.bands.append(header);
        report.bands.append(detail);
    }

    Band footer;
    footer.kind = BandKind::PageFooter;
    footer.rows.append(spannedRow(8, columns, QStringLiteral("第[#page]页 共[#pages]页")));
    report.bands.append(footer);
    return report;
}
