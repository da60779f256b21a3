/*
 * Writes a PreparedReport to a compact JSON file and reads it back. save builds one root object
 * holding a version marker, the page setup, the column widths, the shared style table and the
 * pages, each page an array of rows and each row its cells; a cell refers to its style by index
 * into that table. load checks the marker first, then rebuilds in the same order, reading styles
 * before pages so that every cell's index can be checked. Each to/from helper pair must stay in
 * step. The report's notice is not written, so a loaded report carries none.
 */
#include "preparedfile.h"

#include "reportvalue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace preparedfile
{
namespace
{

// load rejects any file whose "qintraReportDocument" value differs from this, so a changed layout
// needs a new value, after which older files no longer open.
const int Version = 1;

// Keeps list order; rects are stored as [x, y, width, height] and margins as [left, top, right,
// bottom], and the readers index them in that order.
QJsonArray numbers(const QList<double> &values)
{
    QJsonArray out;
    for (double v : values)
        out.append(v);
    return out;
}

QJsonObject pageToJson(const PageSetup &page)
{
    return {{"paper", page.paper},
            {"width", page.size.width()},
            {"height", page.size.height()},
            {"landscape", page.orientation == QPageLayout::Landscape},
            {"margins", numbers({page.margins.left(), page.margins.top(), page.margins.right(),
                                 page.margins.bottom()})}};
}

PageSetup pageFromJson(const QJsonObject &o)
{
    PageSetup page;
    page.paper = o.value("paper").toString();
    // A page without sizes falls back to 210 by 297.
    page.size = QSizeF(o.value("width").toDouble(210), o.value("height").toDouble(297));
    page.orientation =
        o.value("landscape").toBool() ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QJsonArray m = o.value("margins").toArray();
    page.margins =
        QMarginsF(m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(), m.at(3).toDouble());
    return page;
}

QJsonObject styleToJson(const CellStyle &s)
{
    // An invalid fill is stored as an empty string so that "no fill" survives the round trip; the
    // alignment flags go out as a plain int.
    return {{"font", s.font},           {"size", s.size},
            {"bold", s.bold},           {"italic", s.italic},
            {"underline", s.underline}, {"wrap", s.wrap},
            {"shrink", s.shrink},       {"align", int(s.align)},
            {"borders", s.borders},     {"borderWidth", s.borderWidth},
            {"color", s.color.name()},  {"fill", s.fill.isValid() ? s.fill.name() : QString()}};
}

CellStyle styleFromJson(const QJsonObject &o)
{
    CellStyle s;
    // Font, size, alignment and border width keep CellStyle's defaults when absent; the flags and
    // borders fall back to false and 0.
    s.font = o.value("font").toString(s.font);
    s.size = o.value("size").toDouble(s.size);
    s.bold = o.value("bold").toBool();
    s.italic = o.value("italic").toBool();
    s.underline = o.value("underline").toBool();
    s.wrap = o.value("wrap").toBool();
    s.shrink = o.value("shrink").toBool();
    s.align = Qt::Alignment::fromInt(o.value("align").toInt(int(s.align)));
    s.borders = o.value("borders").toInt();
    s.borderWidth = o.value("borderWidth").toDouble(s.borderWidth);
    // Text colour defaults to black when the key is missing.
    s.color = QColor::fromString(o.value("color").toString(QStringLiteral("#000000")));
    const QString fill = o.value("fill").toString();
    s.fill = fill.isEmpty() ? QColor() : QColor::fromString(fill);
    return s;
}

// The number goes out as decimal text from reportvalue::toDecimal rather than a JSON double, so
// the value rounded as printed comes back exact; a number wins over a date, and the format is
// written only with one of them.
QJsonObject cellToJson(const PreparedCell &c)
{
    QJsonObject o{{"rect", numbers({c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height()})},
                  {"text", c.text},
                  {"style", c.style},
                  {"column", c.column},
                  {"colSpan", c.colSpan},
                  {"rowSpan", c.rowSpan}};
    if (c.number.isValid()) {
        o.insert("number", reportvalue::toDecimal(c.number)->toString());
        o.insert("numberFormat", c.numberFormat);
    } else if (c.date.isValid()) {
        o.insert("date", c.date.toString(Qt::ISODate));
        o.insert("numberFormat", c.numberFormat);
    }
    // OneLine is left out; cellFromJson reads a missing or unrecognised "whole" as OneLine.
    if (c.whole != PreparedCell::Whole::OneLine)
        o.insert("whole", c.whole == PreparedCell::Whole::Lines ? "lines" : "marks");
    return o;
}

PreparedCell cellFromJson(const QJsonObject &o)
{
    PreparedCell c;
    const QJsonArray rect = o.value("rect").toArray();
    c.rect = QRectF(rect.at(0).toDouble(), rect.at(1).toDouble(), rect.at(2).toDouble(),
                    rect.at(3).toDouble());
    c.text = o.value("text").toString();
    c.style = o.value("style").toInt();
    c.column = o.value("column").toInt();
    // Spans default to 1, as in PreparedCell.
    c.colSpan = o.value("colSpan").toInt(1);
    c.rowSpan = o.value("rowSpan").toInt(1);
    // A number is restored only when its text parses as a Decimal; otherwise a "date" key, if
    // present, is read as ISO text.
    if (auto number = Decimal::parse(o.value("number").toString())) {
        c.number = QVariant::fromValue(*number);
        c.numberFormat = o.value("numberFormat").toString();
    } else if (o.contains("date")) {
        c.date = QDateTime::fromString(o.value("date").toString(), Qt::ISODate);
        c.numberFormat = o.value("numberFormat").toString();
    }
    const QString whole = o.value("whole").toString();
    c.whole = whole == u"lines"   ? PreparedCell::Whole::Lines
              : whole == u"marks" ? PreparedCell::Whole::Marks
                                  : PreparedCell::Whole::OneLine;
    return c;
}

// Sets the message only when the caller asked for one, and returns false so a caller can return
// its result directly.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool save(const PreparedReport &report, const QString &path, QString *error)
{
    QJsonArray styles;
    for (const CellStyle &style : report.styles)
        styles.append(styleToJson(style));
    QJsonArray pages;
    for (const PreparedPage &page : report.pages) {
        QJsonArray rows;
        for (const PreparedRow &row : page.rows) {
            QJsonArray cells;
            for (const PreparedCell &cell : row.cells)
                cells.append(cellToJson(cell));
            rows.append(QJsonObject{{"top", row.top},
                                    {"height", row.height},
                                    {"band", bandkind::keyword(row.band)},
                                    {"cells", cells}});
        }
        // A page is a bare array of rows, not an object; load reads it with toArray.
        pages.append(rows);
    }
    const QJsonObject root{{"qintraReportDocument", Version},
                           {"page", pageToJson(report.page)},
                           {"columns", numbers(report.columns)},
                           {"styles", styles},
                           {"pages", pages}};
    // QSaveFile replaces the target only on commit, so a failed open or write leaves any earlier
    // file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        return fail(error, file.errorString());
    return true;
}

std::optional<PreparedReport> load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(error, file.errorString());
        return std::nullopt;
    }
    // Unreadable or non-object JSON gives an empty object whose marker reads 0, so it fails the
    // version check below with the same message that names the path.
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value("qintraReportDocument").toInt() != Version) {
        fail(error, QStringLiteral("%1 不是本系统保存的报表文档").arg(path));
        return std::nullopt;
    }
    PreparedReport report;
    report.page = pageFromJson(root.value("page").toObject());
    // Columns and styles are read before pages, since the style count filters the cells below.
    for (const QJsonValue &width : root.value("columns").toArray())
        report.columns.append(width.toDouble());
    for (const QJsonValue &style : root.value("styles").toArray())
        report.styles.append(styleFromJson(style.toObject()));
    for (const QJsonValue &pageValue : root.value("pages").toArray()) {
        PreparedPage page;
        for (const QJsonValue &rowValue : pageValue.toArray()) {
            const QJsonObject o = rowValue.toObject();
            PreparedRow row;
            row.top = o.value("top").toDouble();
            row.height = o.value("height").toDouble();
            const auto band = bandkind::fromKeyword(o.value("band").toString());
            // An unknown band keyword becomes Detail.
            row.band = band.value_or(BandKind::Detail);
            for (const QJsonValue &cell : o.value("cells").toArray()) {
                PreparedCell prepared = cellFromJson(cell.toObject());
                // Cells whose style index falls outside the loaded table are dropped, so code
                // drawing the report can index styles unchecked; their row is still kept.
                if (prepared.style >= 0 && prepared.style < report.styles.size())
                    row.cells.append(prepared);
            }
            page.rows.append(row);
        }
        report.pages.append(page);
    }
    return report;
}

} // namespace preparedfile
