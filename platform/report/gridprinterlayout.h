#pragma once

#include "reporttemplate.h"

#include <QList>
#include <QString>
#include <optional>

class IniFile;

// The page a grid is printed on, built at run time from the grid's columns and the settings
// of config_print.ini. Everything here is plain data and functions, so the layout can be
// checked without a window.
namespace gridprint
{

// The name the printed rows go by in a layout: "[sum(表格数据.je)]", "[count(表格数据)]".
QString dataSetName();

// Font style codes as config_print.ini writes them: a sum of these.
enum FontStyle { StyleItalic = 1, StyleBold = 2, StyleUnderline = 4, StyleStrikeOut = 8 };
// Alignment codes as config_print.ini writes them.
enum Alignment { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

struct TextFont {
    QString name = QStringLiteral("宋体");
    int style = 0;
    double size = 9;
    int align = AlignLeft;
};

struct Column {
    double width = 0; // in the unit of its source; only the proportions count
    QString caption;
    QString expression; // the cell text, "[field]"
    QString name;
    int band = -1; // index into the bands, -1 = none
    TextFont header{QStringLiteral("宋体"), StyleBold, 9, AlignCenter};
    TextFont cell;
};

struct ColumnBand {
    QString caption;
    int columns = 0;
};

// A text box of config_print.ini ("标注" over the title, "尾注" at the foot of each page),
// placed in millimetres from the left margin and the top of its band.
struct Note {
    QString text;
    TextFont font;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// One section of config_print.ini, or the defaults when the file is missing.
struct Settings {
    QString title; // empty: the caller's title
    QString footnote;
    QString paper = QStringLiteral("A4"); // "A4", "A3", empty for the custom size
    QSizeF customSize{228.94, 161.97};    // millimetres
    bool landscape = false;
    double marginTop = 15, marginBottom = 15, marginLeft = 15, marginRight = 15;
    double titleHeight = 20; // "表格首部高"
    double headerHeight = 5; // "表元格标高"
    double rowHeight = 5;    // "表元格栏高"
    double footerHeight = 5; // "表格尾部高"
    // "表格自动换行" = 1: every record's row keeps "表元格栏高" and a longer text is cut at
    // its bottom; otherwise a row grows to show its whole text.
    bool fixedRowHeight = false;
    QList<Column> columns;   // "栏标1", "栏标2", …
    QList<QString> footers;  // their footer expressions, one per column (maybe empty)
    QList<Note> headerNotes; // "标注1", …
    QList<Note> footerNotes; // "尾注1", …
};

// The section a report name reads: the name trimmed, else "default_rept" when the name is
// empty or the file has no such section.
QString sectionOf(const IniFile &ini, const QString &reportName);
// The section's settings; `ini` null when config_print.ini is missing.
Settings readSettings(const IniFile *ini, const QString &section);

// A column definition: caption, header font name, style, size, alignment, the data text,
// cell font name, style, size, alignment, width in mm, and optionally the footer. Nothing
// when the text does not hold 11 or 12 fields or a number does not read.
std::optional<Column> parseColumn(const QString &text, QString *footer);
// A note: text, font name, style, alignment, size, left, top, width, height (mm).
std::optional<Note> parseNote(const QString &text);

// Report texts as config_print.ini may hold them from older layouts, with the data set and
// field written out ("[frDBDataSet1."je"]", "[SUM([je])]"), rewritten in our own form.
QString normalizeExpression(const QString &text);

// Rows printed in groups, as a grid shows them grouped: a caption row over each group and a
// row of the group's sums under it.
struct Grouping {
    QString field;       // a new group starts where it changes; the rows come in group order
    QString caption;     // the caption row's text, "[field]" for the group's value
    QList<QString> sums; // per column, empty for none
};

// Everything the page is built from.
struct Content {
    Settings settings;
    QString title;
    QList<Column> columns;
    QList<QString> footers; // per column, empty for none
    QList<ColumnBand> bands;
    std::optional<Grouping> grouping;
};

// The page: the title and the header notes on the first page, the column heads on every
// page, one row per record (in groups under their captions, each closed by its sums, where
// the content is grouped), a "小计" row with the footers (or the footnote), and the footer
// notes and the page number at the foot of every page. Nothing when there is no column.
std::optional<ReportTemplate> layout(const Content &content);

} // namespace gridprint
