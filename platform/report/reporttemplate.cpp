/*
 * Looks up band keywords, captions and paper sizes in fixed tables, and does the arithmetic of a
 * template. It resolves a cell's style through report defaults, named styles, row and cell, keeps
 * a row's cells sorted by column, and sums band heights, page content and column positions in
 * millimetres. Lookups by name ignore case, and a name that matches nothing gives an empty result
 * or nullopt rather than an error.
 */
#include "reporttemplate.h"

#include <algorithm>

namespace
{

struct BandName {
    BandKind kind;
    const char *keyword;
    const char16_t *caption;
};

// The table order is the order bandkind::all() returns, and it follows the enum's order; keyword
// lookup ignores case, so "Detail" and "DETAIL" both read as detail.
const BandName bandNames[] = {
    {BandKind::Title, "title", u"报表标题"},
    {BandKind::PageHeader, "pageheader", u"页眉"},
    {BandKind::GroupHeader, "groupheader", u"分组头"},
    {BandKind::Detail, "detail", u"明细"},
    {BandKind::GroupFooter, "groupfooter", u"分组尾"},
    {BandKind::Summary, "summary", u"汇总"},
    {BandKind::PageFooter, "pagefooter", u"页脚"},
};

struct Paper {
    const char *name;
    double width;
    double height;
};

// Width by height in millimetres, portrait; paperSize() derives landscape by transposing.
const Paper papers[] = {
    {"A3", 297, 420}, {"A4", 210, 297},         {"A5", 148, 210},
    {"B5", 176, 250}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

} // namespace

namespace bandkind
{

QString keyword(BandKind kind)
{
    for (const BandName &name : bandNames) {
        if (name.kind == kind)
            return QLatin1String(name.keyword);
    }
    return {};
}

std::optional<BandKind> fromKeyword(const QString &word)
{
    for (const BandName &name : bandNames) {
        if (word.compare(QLatin1String(name.keyword), Qt::CaseInsensitive) == 0)
            return name.kind;
    }
    return std::nullopt;
}

QString caption(BandKind kind)
{
    for (const BandName &name : bandNames) {
        if (name.kind == kind)
            return QString::fromUtf16(name.caption);
    }
    return {};
}

QList<BandKind> all()
{
    QList<BandKind> kinds;
    for (const BandName &name : bandNames)
        kinds.append(name.kind);
    return kinds;
}

} // namespace bandkind

void StyleSpec::overlay(const StyleSpec &top)
{
    // take copies only an engaged optional, so an attribute the top level leaves unset keeps ours;
    // styleName is a plain string, so an empty name counts as not given.
    auto take = [](auto &mine, const auto &theirs) {
        if (theirs)
            mine = theirs;
    };
    if (!top.styleName.isEmpty())
        styleName = top.styleName;
    take(font, top.font);
    take(size, top.size);
    take(bold, top.bold);
    take(italic, top.italic);
    take(underline, top.underline);
    take(wrap, top.wrap);
    take(shrink, top.shrink);
    take(align, top.align);
    take(valign, top.valign);
    take(borders, top.borders);
    take(borderWidth, top.borderWidth);
    take(color, top.color);
    take(fill, top.fill);
    take(format, top.format);
}

bool StyleSpec::isEmpty() const
{
    // Comparison is member by member, so empty means no style name and every optional attribute
    // unset.
    return *this == StyleSpec();
}

void CellStyle::apply(const StyleSpec &spec)
{
    font = spec.font.value_or(font);
    size = spec.size.value_or(size);
    bold = spec.bold.value_or(bold);
    italic = spec.italic.value_or(italic);
    underline = spec.underline.value_or(underline);
    wrap = spec.wrap.value_or(wrap);
    shrink = spec.shrink.value_or(shrink);
    // Horizontal and vertical alignment share one Qt::Alignment, and each spec replaces only its
    // own half: AlignLeft|AlignVCenter with align AlignRight becomes AlignRight|AlignVCenter.
    if (spec.align)
        align = (align & Qt::AlignVertical_Mask) | *spec.align;
    if (spec.valign)
        align = (align & Qt::AlignHorizontal_Mask) | *spec.valign;
    borders = spec.borders.value_or(borders);
    borderWidth = spec.borderWidth.value_or(borderWidth);
    color = spec.color.value_or(color);
    fill = spec.fill.value_or(fill);
    format = spec.format.value_or(format);
}

const TemplateCell *TemplateRow::cellAt(int column) const
{
    for (const TemplateCell &cell : cells) {
        if (cell.column == column)
            return &cell;
    }
    return nullptr;
}

TemplateCell *TemplateRow::cellAt(int column)
{
    // The non-const overload reuses the const search; the cast removes only the const that
    // std::as_const added.
    return const_cast<TemplateCell *>(std::as_const(*this).cellAt(column));
}

TemplateCell &TemplateRow::ensureCell(int column)
{
    if (TemplateCell *cell = cellAt(column))
        return *cell;
    // Cells stay sorted by column: a new cell goes before the first cell with a larger column, so
    // adding column 2 to columns 0 and 3 gives 0, 2, 3.
    auto at = std::find_if(cells.begin(), cells.end(),
                           [column](const TemplateCell &cell) { return cell.column > column; });
    TemplateCell cell;
    cell.column = column;
    return *cells.insert(at, cell);
}

double Band::height() const
{
    double sum = 0;
    for (const TemplateRow &row : rows)
        sum += row.height;
    return sum;
}

QSizeF PageSetup::paperSize() const
{
    // The stored size is portrait; landscape swaps the sides, so A4 landscape is 297 by 210.
    return orientation == QPageLayout::Landscape ? size.transposed() : size;
}

QRectF PageSetup::contentRect() const
{
    const QSizeF paper = paperSize();
    // A4 portrait with the default margins 15, 10, 15, 10 gives a rectangle at (15, 10), 180 wide
    // and 277 high.
    return QRectF(margins.left(), margins.top(), paper.width() - margins.left() - margins.right(),
                  paper.height() - margins.top() - margins.bottom());
}

QPageLayout PageSetup::pageLayout() const
{
    // The layout is built with zero margins; the template's margins are carried by contentRect()
    // instead.
    const QPageSize pageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(pageSize, orientation, QMarginsF(), QPageLayout::Millimeter);
}

QStringList PageSetup::paperNames()
{
    QStringList names;
    for (const Paper &paper : papers)
        names.append(QLatin1String(paper.name));
    return names;
}

std::optional<QSizeF> PageSetup::paperSize(const QString &name)
{
    for (const Paper &paper : papers) {
        if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0)
            return QSizeF(paper.width, paper.height);
    }
    return std::nullopt;
}

const NamedStyle *ReportTemplate::namedStyle(const QString &name) const
{
    for (const NamedStyle &style : styles) {
        if (style.name.compare(name, Qt::CaseInsensitive) == 0)
            return &style;
    }
    return nullptr;
}

CellStyle ReportTemplate::cellStyle(const TemplateRow &row, const TemplateCell *cell) const
{
    CellStyle style;
    style.apply(defaults);
    // Within a level the named style applies first and the level's own attributes after it, so a
    // row's own bold beats its named style, and the cell's level beats the row's. A name that
    // matches no style skips that step.
    auto applyLevel = [&](const StyleSpec &spec) {
        if (const NamedStyle *named = namedStyle(spec.styleName))
            style.apply(named->spec);
        style.apply(spec);
    };
    applyLevel(row.style);
    if (cell)
        applyLevel(cell->style);
    return style;
}

double ReportTemplate::columnLeft(int column) const
{
    // The left edge is the sum of the widths before the column: with widths 30, 40, 50, column 2
    // starts at 70.
    return columnsWidth(0, column);
}

double ReportTemplate::columnsOverflow() const
{
    // With A4 portrait content 180 wide, columns of 100 and 85 overflow by 5.
    const double over = columnsWidth(0, int(columns.size())) - page.contentRect().width();
    // A hundredth of a millimetre is rounding, not a column too wide.
    return over > 0.01 ? over : 0;
}

double ReportTemplate::columnsWidth(int first, int count) const
{
    double sum = 0;
    // Columns past the end of the list count as nothing, so a count that runs off the end sums
    // only the columns that exist.
    for (int c = first; c < first + count && c < columns.size(); ++c)
        sum += columns.at(c);
    return sum;
}
