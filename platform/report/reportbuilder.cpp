#include "reportbuilder.h"

#include "bandgrid.h"
#include "boundtext.h"
#include "celltextfit.h"
#include "pagefit.h"
#include "reportfonts.h"
#include "reportvalue.h"
#include "templatefields.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace
{

struct CompiledCell {
    QRectF rect; // left and width on the page; height as designed
    int row;
    int column;
    int colSpan;
    int rowSpan;
    int style;
    bool grows; // a wrapping cell in a row whose height is not fixed
    BoundText text;
};

// A band ready to be placed: its cells bound to the data, its geometry worked out.
struct CompiledBand {
    BandKind kind = BandKind::Detail;
    const ReportDataSource *source = nullptr;
    int groupField = -1;
    double height = 0;
    QList<double> rowHeights;        // as designed
    std::vector<CompiledCell> cells; // by row, then column
    bool grows = false;              // some cell grows its row with its text
};

double sum(const QList<double> &heights)
{
    return std::accumulate(heights.begin(), heights.end(), 0.0);
}

struct Placement {
    Placement(const CompiledBand *band, double top, const TextScope &scope,
              const QList<double> &rowHeights, int firstRow = 0)
        : band(band), top(top), scope(scope), rowHeights(rowHeights), firstRow(firstRow)
    {
    }

    const CompiledBand *band;
    double top;
    TextScope scope;
    QList<double> rowHeights; // of the rows placed, grown to their text
    int firstRow = 0;         // the band's row the first of them is
    // A row continued over pages: the part of each tall text this placement shows, by the
    // cell's index in the band; the row's other cells print in its first part only.
    QHash<int, QString> parts;
    bool continuation = false;
};

struct PageLayout {
    QList<Placement> placements;
    PageRows rows;
};

class StyleTable
{
public:
    int indexOf(const CellStyle &style)
    {
        const int at = int(m_styles.indexOf(style));
        if (at >= 0)
            return at;
        m_styles.append(style);
        return int(m_styles.size()) - 1;
    }
    QList<CellStyle> styles() const { return m_styles; }

private:
    QList<CellStyle> m_styles;
};

CompiledBand compile(const ReportTemplate &report, const Band &band, const ReportData &data,
                     const ReportDataSource *source, StyleTable *styles)
{
    CompiledBand out;
    out.kind = band.kind;
    out.source = source;
    if (band.kind == BandKind::Detail && source && !band.groupField.isEmpty())
        out.groupField = source->fieldIndex(band.groupField);
    out.height = band.height();
    for (const TemplateRow &row : band.rows)
        out.rowHeights.append(row.height);
    const double left = report.page.margins.left();
    const int columns = int(report.columns.size());
    const BandGrid grid(band, columns);
    for (int r = 0; r < band.rows.size(); ++r) {
        const TemplateRow &row = band.rows.at(r);
        for (int c = 0; c < columns; ++c) {
            const BandGrid::Slot slot = grid.owner(r, c);
            const bool own = slot == BandGrid::Slot{r, c};
            if (!slot.isFree() && !own)
                continue; // under a merged cell
            const TemplateCell *cell = own ? row.cellAt(c) : nullptr;
            CellStyle style = report.cellStyle(row, cell);
            style.size = std::max(style.size, celltextfit::SmallestPoints);
            if (!cell && style.borders == 0 && !style.fill.isValid())
                continue; // an empty slot that draws nothing
            const int colSpan = cell ? cell->colSpan : 1;
            const int rowSpan = cell ? cell->rowSpan : 1;
            double height = 0;
            for (int rr = r; rr < r + rowSpan; ++rr)
                height += band.rows.at(rr).height;
            const QList<TextPart> parts =
                cell ? celltext::parse(cell->text).value_or(QList<TextPart>()) : QList<TextPart>();
            const bool grows = cell && !cell->text.isEmpty() && style.wrap && !style.shrink &&
                               !band.rows.at(r + rowSpan - 1).fixedHeight;
            out.grows = out.grows || grows;
            out.cells.push_back(
                {QRectF(left + report.columnLeft(c), 0, report.columnsWidth(c, colSpan), height), r,
                 c, colSpan, rowSpan, styles->indexOf(style), grows,
                 BoundText(parts, data, out.source,
                           ValueFormat::parse(style.format).value_or(ValueFormat()))});
        }
    }
    return out;
}

// How a band instance's rows take the page: as designed, or taller where a wrapping cell's
// text needs more lines. A row taller than an otherwise empty page continues over as many
// pages as its text needs, each part of its tall texts on a page of its own and its other
// cells with the first part. In a band printed once per page, and where a cell spans rows,
// the rows give their growth back at a page's height instead, and the text cut there is kept
// for the operator to hear of.
class RowSizer
{
public:
    RowSizer(const QList<CellStyle> &styles, double tallest)
        : m_styles(styles), m_fonts(styles.size()), m_tallest(tallest)
    {
    }

    // The heights of the rows, never more than a page holds.
    QList<double> heights(const CompiledBand &band, const TextScope &scope)
    {
        Grown grown = grownRows(band, scope);
        keepToPage(band, grown);
        return grown.heights;
    }

    // The band instance as the pages take it: whole, or row by row where a row of it is
    // taller than a page, that row in parts.
    QList<Placement> placements(const CompiledBand &band, const TextScope &scope)
    {
        Grown grown = grownRows(band, scope);
        if (sum(grown.heights) <= std::max(m_tallest, band.height) || spansRows(band) ||
            m_tallest <= 0) {
            keepToPage(band, grown);
            return {{&band, 0, scope, grown.heights}};
        }
        QList<Placement> out;
        for (int r = 0; r < grown.heights.size(); ++r) {
            if (grown.heights.at(r) <= m_tallest)
                out.append({&band, 0, scope, {grown.heights.at(r)}, r});
            else
                out += continuedRow(band, scope, grown, r);
        }
        return out;
    }

    // The texts cut at a page's height so far.
    const QStringList &cut() const { return m_cut; }

private:
    struct GrownCell {
        int cell; // index in the band's cells
        QString text;
        double needed;
    };
    struct Grown {
        QList<double> heights;
        QList<GrownCell> cells;
    };

    Grown grownRows(const CompiledBand &band, const TextScope &scope)
    {
        Grown grown{band.rowHeights, {}};
        if (!band.grows)
            return grown;
        for (int i = 0; i < int(band.cells.size()); ++i) {
            const CompiledCell &cell = band.cells[i];
            if (!cell.grows)
                continue;
            const QString text = cell.text.text(scope);
            if (text.isEmpty() || celltextfit::keptWhole(text))
                continue;
            const double needed =
                m_measure.wrappedHeight(text, font(cell.style), cell.rect.width());
            const double spanned = sum(grown.heights.mid(cell.row, cell.rowSpan));
            if (needed > spanned)
                grown.heights[cell.row + cell.rowSpan - 1] += needed - spanned;
            grown.cells.append({i, text, needed});
        }
        return grown;
    }

    // Past an empty page's height the rows give their growth back, the last first.
    void keepToPage(const CompiledBand &band, Grown &grown)
    {
        QList<double> &heights = grown.heights;
        double excess = sum(heights) - std::max(m_tallest, band.height);
        if (excess <= 0)
            return;
        for (int r = int(heights.size()) - 1; r >= 0 && excess > 0; --r) {
            const double giveBack = std::min(excess, heights.at(r) - band.rowHeights.at(r));
            heights[r] -= giveBack;
            excess -= giveBack;
        }
        for (const GrownCell &g : grown.cells) {
            const CompiledCell &cell = band.cells[g.cell];
            if (g.needed > sum(heights.mid(cell.row, cell.rowSpan)) + 0.01)
                m_cut.append(g.text);
        }
    }

    static bool spansRows(const CompiledBand &band)
    {
        return std::any_of(band.cells.begin(), band.cells.end(),
                           [](const CompiledCell &c) { return c.rowSpan > 1; });
    }

    // Row `r`, too tall for a page, in parts a page holds each.
    QList<Placement> continuedRow(const CompiledBand &band, const TextScope &scope,
                                  const Grown &grown, int r)
    {
        double first = band.rowHeights.at(r); // the row's height with its short texts whole
        QList<int> tall;
        QList<QStringList> parts;
        for (const GrownCell &g : grown.cells) {
            const CompiledCell &cell = band.cells[g.cell];
            if (cell.row != r)
                continue;
            if (g.needed <= m_tallest) {
                first = std::max(first, g.needed);
                continue;
            }
            tall << g.cell;
            parts << m_measure.parts(g.text, font(cell.style), cell.rect.width(), m_tallest);
        }
        int count = 0;
        for (const QStringList &p : std::as_const(parts))
            count = std::max(count, int(p.size()));
        QList<Placement> out;
        for (int k = 0; k < count; ++k) {
            Placement part{&band, 0, scope, {k == 0 ? first : band.rowHeights.at(r)}, r};
            part.continuation = k > 0;
            for (int i = 0; i < tall.size(); ++i) {
                const CompiledCell &cell = band.cells[tall.at(i)];
                const QString text = parts.at(i).value(k);
                part.parts.insert(tall.at(i), text);
                const double needed =
                    m_measure.wrappedHeight(text, font(cell.style), cell.rect.width());
                part.rowHeights[0] = std::max(part.rowHeights[0], std::min(needed, m_tallest));
            }
            out.append(part);
        }
        return out;
    }

    const QFont &font(int style)
    {
        if (!m_fonts[style])
            m_fonts[style] = reportfonts::font(m_styles.at(style));
        return *m_fonts[style];
    }

    QList<CellStyle> m_styles;
    std::vector<std::optional<QFont>> m_fonts;
    double m_tallest;
    celltextfit::Measure m_measure;
    QStringList m_cut;
};

// What the operator is told of texts a page could not hold.
QString cutNotice(const QStringList &cut)
{
    QStringList lines;
    for (const QString &text : cut) {
        const QString line = QStringLiteral("文字太长，一页纸放不下：“%1…”超出一页的部分没有打印。")
                                 .arg(text.simplified().left(20));
        if (!lines.contains(line))
            lines << line;
    }
    return lines.join(u'\n');
}

// Places band instances down the pages: the title at the top of the first page, the page
// header at the top of every page, the page footer at the bottom, a band split only where
// it is taller than a page (RowSizer).
class Paginator
{
public:
    Paginator(const PageSetup &page, const CompiledBand *title, const CompiledBand *header,
              const CompiledBand *footer)
        : m_content(page.contentRect()), m_title(title), m_header(header), m_footer(footer)
    {
        startPage();
    }

    // `keepWith`: height of what must follow on the same page (a group header's first row).
    void place(Placement placement, double keepWith = 0)
    {
        const double height = sum(placement.rowHeights);
        if (m_hasBody && m_y + height + keepWith > bodyBottom() + 1e-6) {
            endPage();
            startPage();
        }
        placement.top = m_y;
        const CompiledBand &band = *placement.band;
        const TextScope scope = placement.scope;
        m_page.placements.append(std::move(placement));
        m_y += height;
        m_hasBody = true;
        if (band.kind == BandKind::Detail && band.source) {
            auto it = m_page.rows.find(band.source);
            if (it == m_page.rows.end())
                m_page.rows.insert(band.source, {scope.row, scope.row + 1});
            else
                it->second = scope.row + 1;
        }
    }

    QList<PageLayout> finish()
    {
        endPage();
        return m_pages;
    }

private:
    double bodyBottom() const { return m_content.bottom() - (m_footer ? m_footer->height : 0); }

    void startPage()
    {
        m_page = PageLayout();
        m_y = m_content.top();
        m_hasBody = false;
        if (m_pages.isEmpty() && m_title)
            placeFixed(*m_title);
        if (m_header)
            placeFixed(*m_header);
    }

    void placeFixed(const CompiledBand &band)
    {
        m_page.placements.append({&band, m_y, TextScope(), band.rowHeights});
        m_y += band.height;
    }

    void endPage()
    {
        if (m_footer)
            m_page.placements.append({m_footer, bodyBottom(), TextScope(), m_footer->rowHeights});
        m_pages.append(m_page);
    }

    QRectF m_content;
    const CompiledBand *m_title;
    const CompiledBand *m_header;
    const CompiledBand *m_footer;
    QList<PageLayout> m_pages;
    PageLayout m_page;
    double m_y = 0;
    bool m_hasBody = false;
};

QString groupKey(const CompiledBand &detail, int row)
{
    return reportvalue::toText(detail.source->value(row, detail.groupField));
}

// Places a band instance, continued over the pages a row of it needs.
void placeBand(Paginator &pages, RowSizer &sizer, const CompiledBand &band, const TextScope &scope,
               double keepWith = 0)
{
    for (const Placement &placement : sizer.placements(band, scope))
        pages.place(placement, keepWith);
}

void placeDetail(Paginator &pages, RowSizer &sizer, const CompiledBand *header,
                 const CompiledBand &detail, const CompiledBand *footer)
{
    const int rows = detail.source ? detail.source->rowCount() : 0;
    auto placeGroup = [&](int first, int end) {
        TextScope group;
        group.row = first;
        group.groupFirst = first;
        group.groupEnd = end;
        group.grouped = true;
        if (header)
            placeBand(pages, sizer, *header, group, end > first ? detail.height : 0);
        for (int row = first; row < end; ++row) {
            TextScope scope;
            scope.row = row;
            placeBand(pages, sizer, detail, scope);
        }
        if (footer)
            placeBand(pages, sizer, *footer, group);
    };
    if (detail.groupField < 0) {
        placeGroup(0, rows);
        return;
    }
    int first = 0;
    while (first < rows) {
        const QString key = groupKey(detail, first);
        int end = first + 1;
        while (end < rows && groupKey(detail, end) == key)
            ++end;
        placeGroup(first, end);
        first = end;
    }
}

PreparedRow prepareRow(const Placement &placement, int r, double rowTop, const TextScope &scope)
{
    const CompiledBand &band = *placement.band;
    const QList<double> &heights = placement.rowHeights;
    PreparedRow row;
    row.top = rowTop;
    row.height = heights.at(r);
    row.band = band.kind;
    for (int i = 0; i < int(band.cells.size()); ++i) {
        const CompiledCell &cell = band.cells[i];
        if (cell.row != placement.firstRow + r)
            continue;
        PreparedCell out;
        out.rect =
            QRectF(cell.rect.left(), rowTop, cell.rect.width(), sum(heights.mid(r, cell.rowSpan)));
        if (const auto part = placement.parts.constFind(i); part != placement.parts.cend())
            out.text = *part;
        else if (!placement.continuation)
            out.text = cell.text.text(scope, &out.number, &out.numberFormat, &out.date);
        out.style = cell.style;
        out.column = cell.column;
        out.colSpan = cell.colSpan;
        out.rowSpan = cell.rowSpan;
        row.cells.append(out);
    }
    return row;
}

} // namespace

ReportBuilder::ReportBuilder(const ReportTemplate &report, const ReportData &data)
    : m_template(report), m_data(data)
{
}

namespace
{

// The report laid out on a larger paper drawn onto `page` at `scale`: every place, size,
// font and rule shrinks alike, so the lines break and the pages end where they did.
PreparedReport shrunk(PreparedReport report, double scale, const PageSetup &page)
{
    report.page = page;
    for (double &width : report.columns)
        width *= scale;
    for (CellStyle &style : report.styles) {
        style.size *= scale;
        style.borderWidth *= scale;
    }
    for (PreparedPage &prepared : report.pages) {
        for (PreparedRow &row : prepared.rows) {
            row.top *= scale;
            row.height *= scale;
            for (PreparedCell &cell : row.cells)
                cell.rect = QRectF(cell.rect.topLeft() * scale, cell.rect.size() * scale);
        }
    }
    return report;
}

} // namespace

PreparedReport ReportBuilder::build() const
{
    const PageFit fit = pagefit::fit(m_template);
    if (fit.scale >= 1 && fit.notice.isEmpty())
        return layOut();
    // A table wider than the paper's printable width would lose its right-hand columns at
    // the paper's edge: it is laid out on a paper as much larger as it needs, margins
    // included, and shrunk onto the one it prints on.
    ReportTemplate enlarged = m_template;
    enlarged.page = fit.page;
    if (fit.scale < 1) {
        enlarged.page.paper.clear();
        enlarged.page.size = fit.page.size / fit.scale;
        enlarged.page.margins = fit.page.margins / fit.scale;
    }
    PreparedReport report = shrunk(ReportBuilder(enlarged, m_data).layOut(), fit.scale, fit.page);
    report.notice = QStringList{fit.notice, report.notice}.join(u'\n').trimmed();
    return report;
}

PreparedReport ReportBuilder::layOut() const
{
    StyleTable styles;
    const QList<Band> &templateBands = m_template.bands;
    std::vector<CompiledBand> bands;
    bands.reserve(templateBands.size());
    for (int i = 0; i < templateBands.size(); ++i) {
        // Group bands read the data set of the detail band they belong to.
        bands.push_back(compile(m_template, templateBands.at(i), m_data,
                                templatefields::ownDataSet(templateBands, i, m_data), &styles));
    }
    auto find = [&](BandKind kind) -> const CompiledBand * {
        for (const CompiledBand &band : bands) {
            if (band.kind == kind)
                return &band;
        }
        return nullptr;
    };

    // The bands printed once per page, or once in all, take their grown heights now: they
    // decide the room each page leaves for the rest.
    const QList<CellStyle> styleList = styles.styles();
    RowSizer fixedSizer(styleList, m_template.page.contentRect().height() / 2);
    double fixedHeight = 0;
    for (BandKind kind : {BandKind::Title, BandKind::PageHeader, BandKind::PageFooter}) {
        for (CompiledBand &band : bands) {
            if (band.kind != kind)
                continue;
            band.rowHeights = fixedSizer.heights(band, TextScope());
            band.height = sum(band.rowHeights);
            fixedHeight += band.height;
        }
    }
    RowSizer sizer(styleList, m_template.page.contentRect().height() - fixedHeight);
    Paginator pages(m_template.page, find(BandKind::Title), find(BandKind::PageHeader),
                    find(BandKind::PageFooter));
    for (size_t i = 0; i < bands.size(); ++i) {
        if (bands[i].kind != BandKind::Detail)
            continue;
        const CompiledBand *header =
            i > 0 && bands[i - 1].kind == BandKind::GroupHeader ? &bands[i - 1] : nullptr;
        const CompiledBand *footer =
            i + 1 < bands.size() && bands[i + 1].kind == BandKind::GroupFooter ? &bands[i + 1]
                                                                               : nullptr;
        placeDetail(pages, sizer, header, bands[i], footer);
    }
    if (const CompiledBand *summary = find(BandKind::Summary))
        placeBand(pages, sizer, *summary, TextScope());
    const QList<PageLayout> layouts = pages.finish();

    PreparedReport report;
    report.notice = cutNotice(fixedSizer.cut() + sizer.cut());
    report.page = m_template.page;
    report.columns = m_template.columns;
    report.styles = styles.styles();
    const int pageCount = int(layouts.size());
    for (int p = 0; p < pageCount; ++p) {
        const PageLayout &layout = layouts.at(p);
        PreparedPage page;
        for (const Placement &placement : layout.placements) {
            TextScope scope = placement.scope;
            scope.page = p + 1;
            scope.pages = pageCount;
            const BandKind kind = placement.band->kind;
            if (kind == BandKind::PageHeader || kind == BandKind::PageFooter)
                scope.pageRows = &layout.rows;
            double rowTop = placement.top;
            for (int r = 0; r < placement.rowHeights.size(); ++r) {
                page.rows.append(prepareRow(placement, r, rowTop, scope));
                rowTop += placement.rowHeights.at(r);
            }
        }
        report.pages.append(page);
    }
    return report;
}
