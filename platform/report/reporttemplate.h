#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// The font every template starts from: it has the glyphs of every Chinese character the
// system prints, on screen, on paper and in PDF.
inline constexpr char DefaultFontFamily[] = "Noto Sans CJK SC";

// Bands in the order a page shows them: the title once at the top of the first page, the
// page header on every page, each detail band once per row of its data set between its
// group header and group footer, the summary after the last detail, the page footer at the
// bottom of every page.
enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

namespace bandkind
{
QString keyword(BandKind kind); // as written in the file
std::optional<BandKind> fromKeyword(const QString &word);
QString caption(BandKind kind); // as the designer names it
QList<BandKind> all();
} // namespace bandkind

enum BorderSide {
    BorderLeft = 1,
    BorderTop = 2,
    BorderRight = 4,
    BorderBottom = 8,
    BorderAll = 15
};

// Style attributes given at one level (report defaults, named style, row, cell); those not
// given come from the level below.
struct StyleSpec {
    QString styleName; // a named style this level starts from
    std::optional<QString> font;
    std::optional<double> size; // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> wrap;
    std::optional<bool> shrink;          // a text too long for its cell prints in a smaller font
    std::optional<Qt::Alignment> align;  // horizontal
    std::optional<Qt::Alignment> valign; // vertical
    std::optional<int> borders;          // BorderSide flags
    std::optional<double> borderWidth;   // millimetres
    std::optional<QColor> color;
    std::optional<QColor> fill;
    std::optional<QString> format;

    void overlay(const StyleSpec &top); // every attribute `top` gives replaces ours
    bool isEmpty() const;
    bool operator==(const StyleSpec &) const = default;
};

// A cell's style with every attribute decided.
struct CellStyle {
    QString font = QString::fromLatin1(DefaultFontFamily);
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = false;
    bool shrink = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int borders = 0;
    double borderWidth = 0.2;
    QColor color = Qt::black;
    QColor fill; // invalid: none
    QString format;

    void apply(const StyleSpec &spec);
    bool operator==(const CellStyle &) const = default;
};

// The line of the file a part of a template was read from (0: not read from a file), to name
// it when the file is told to be wrong. Where a part stands in its file is not what the
// template is: two templates that differ only in it are equal.
struct SourceLine {
    int number = 0;
    bool operator==(const SourceLine &) const { return true; }
};

struct TemplateCell {
    int column = 0; // from 0
    int colSpan = 1;
    int rowSpan = 1;
    QString text;
    StyleSpec style;
    // A variable listing columns of the data ("field=caption" entries): the cell's column
    // prints once per entry, "@field" and "@caption" in its cells standing for the entry's.
    QString repeat;
    QStringList comments; // the "#" lines written above it, kept when the file is saved
    SourceLine line;

    bool operator==(const TemplateCell &) const = default;
};

struct TemplateRow {
    double height = 6; // millimetres
    // A row grows to the height its wrapping cells' text needs, unless its height is fixed.
    bool fixedHeight = false;
    StyleSpec style;
    QList<TemplateCell> cells; // by column, only those with text, a style or a span
    QStringList comments;

    const TemplateCell *cellAt(int column) const;
    TemplateCell *cellAt(int column);
    TemplateCell &ensureCell(int column);
    bool operator==(const TemplateRow &) const = default;
};

struct Band {
    BandKind kind = BandKind::Detail;
    QString dataSet;    // detail: the data set whose rows it repeats
    QString groupField; // detail: a new group starts when this field changes
    QList<TemplateRow> rows;
    QStringList comments;
    SourceLine line;

    double height() const;
    bool operator==(const Band &) const = default;
};

struct PageSetup {
    QString paper = QStringLiteral("A4"); // a name of paperNames(), or empty for a custom size
    QSizeF size{210, 297};                // millimetres, portrait
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 10, 15, 10}; // millimetres: left, top, right, bottom

    QSizeF paperSize() const; // as it lies
    QRectF contentRect() const;
    QPageLayout pageLayout() const;

    static QStringList paperNames();
    static std::optional<QSizeF> paperSize(const QString &name);
    bool operator==(const PageSetup &) const = default;
};

struct NamedStyle {
    QString name;
    StyleSpec spec;
    QStringList comments;
    bool operator==(const NamedStyle &) const = default;
};

// A cell report: the page, the column widths, named styles and the bands of rows of cells.
struct ReportTemplate {
    PageSetup page;
    StyleSpec defaults;
    QList<double> columns; // widths in millimetres
    QList<NamedStyle> styles;
    QList<Band> bands;
    QStringList comments;        // at the head of the file, and above the page settings
    QStringList closingComments; // after the last statement

    const NamedStyle *namedStyle(const QString &name) const;
    // Defaults, then the row's named style and attributes, then the cell's.
    CellStyle cellStyle(const TemplateRow &row, const TemplateCell *cell) const;
    double columnLeft(int column) const; // from the left margin
    double columnsWidth(int first, int count) const;
    // How far the columns reach past the page's printable width, in millimetres; 0 when
    // they fit.
    double columnsOverflow() const;
    bool operator==(const ReportTemplate &) const = default;
};
