#include "reportbuilder.h"

#include "bandgrid.h"
#include "boundtext.h"
#include "celltextfit.h"
#include "pagefit.h"
#include "reportfonts.h"
#include "reportvalue.h"
#include "templatefields.h"

#include <QHash>
#include <QMap>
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
    bool hasText;
    bool grows;       // a wrapping cell in a row whose height is not fixed
    bool figureGrows; // a figure broken into lines grows its row: the row's height is not fixed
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
    bool measured = false;           // some cell's text is measured for its room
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
            const bool hasText = cell && !cell->text.isEmpty();
            const bool fixed = band.rows.at(r + rowSpan - 1).fixedHeight;
            out.measured = out.measured || hasText;
            out.cells.push_back(
                {QRectF(left + report.columnLeft(c), 0, report.columnsWidth(c, colSpan), height), r,
                 c, colSpan, rowSpan, styles->indexOf(style), hasText,
                 hasText && style.wrap && !style.shrink && !fixed, hasText && !fixed,
                 BoundText(parts, data, out.source,
                           ValueFormat::parse(style.format).value_or(ValueFormat()))});
        }
    }
    return out;
}

// How a band instance's rows take the page: as designed, or taller where a wrapping cell's
// text needs more lines, or a figure too wide for its cell even at the smallest legible size
// is broken into lines. A row taller than an otherwise empty page continues over as many
// pages as its text needs, each part of its tall texts on a page of its own and its other
// cells with the first part. Where a cell spans rows, the rows give their growth back at a
// page's height instead; a band printed once per page is cut at the room it is given. The
// texts cut there, and figures a row of fixed height cannot hold, are kept for the operator
// to hear of.
class RowSizer
{
public:
    // `smallest`: the size in points, as the layout measures, a figure shrinks to at most.
    RowSizer(const QList<CellStyle> &styles, double tallest, double smallest)
        : m_styles(styles), m_fonts(styles.size()), m_tallest(tallest), m_smallest(smallest)
    {
    }

    // The height the band instance's rows take with their texts, however tall.
    double grownHeight(const CompiledBand &band, const TextScope &scope)
    {
        return sum(grownRows(band, scope).heights);
    }

    // The heights of the rows of a band printed once per page, cut at `room`: growth is
    // given back first, then the rows as designed, from the last.
    QList<double> heightsWithin(const CompiledBand &band, const TextScope &scope, double room)
    {
        Grown grown = grownRows(band, scope);
        QList<double> &heights = grown.heights;
        const bool designCut = band.height > room + 0.01;
        const double excess = giveBack(heights, band.rowHeights, sum(heights) - room);
        giveBack(heights, QList<double>(heights.size(), 0.0), excess);
        if (designCut)
            grown.cells = textCells(band, scope);
        keepCut(band, grown, m_cutBands[band.kind]);
        return heights;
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
    // The texts cut at the room of a band printed once per page, by the band.
    const QMap<BandKind, QStringList> &cutBands() const { return m_cutBands; }
    // The figures a row of fixed height could not hold whole, and the codes too wide for
    // their cells at the smallest size: printed as marks.
    const QStringList &unfit() const { return m_unfit; }
    // The figures broken into lines, too wide for their cells at the smallest size.
    const QStringList &broken() const { return m_broken; }

    // How the text of `cell` prints in a cell `height` mm high.
    PreparedCell::Whole whole(const CompiledCell &cell, const QString &text, double height)
    {
        if (!celltextfit::keptWhole(text) ||
            m_measure.holdsOneLine(text, font(cell.style), cell.rect.width(), m_smallest))
            return PreparedCell::Whole::OneLine;
        if (!celltextfit::isFigure(text))
            return PreparedCell::Whole::Marks;
        return needed(cell, text) <= height + 0.01 ? PreparedCell::Whole::Lines
                                                   : PreparedCell::Whole::Marks;
    }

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

    // The height a cell's text needs: a figure broken into lines where it is too wide even at
    // the smallest size, any other text in lines where it wraps; 0 where it keeps the row's.
    // A code is never broken: too wide at the smallest size, it prints as marks, and is told.
    double needed(const CompiledCell &cell, const QString &text)
    {
        if (celltextfit::keptWhole(text) && !celltextfit::isFigure(text)) {
            if (!m_measure.holdsOneLine(text, font(cell.style), cell.rect.width(), m_smallest))
                m_unfit.append(text);
            return 0;
        }
        if (celltextfit::keptWhole(text))
            return m_measure.brokenFigureHeight(text, font(cell.style), cell.rect.width(),
                                                m_smallest);
        return cell.grows ? m_measure.wrappedHeight(text, font(cell.style), cell.rect.width()) : 0;
    }

    Grown grownRows(const CompiledBand &band, const TextScope &scope)
    {
        Grown grown{band.rowHeights, {}};
        if (!band.measured)
            return grown;
        for (int i = 0; i < int(band.cells.size()); ++i) {
            const CompiledCell &cell = band.cells[i];
            if (!cell.hasText)
                continue;
            const QString text = cell.text.text(scope);
            if (text.isEmpty())
                continue;
            const double needed = this->needed(cell, text);
            if (needed <= 0)
                continue;
            const double spanned = sum(grown.heights.mid(cell.row, cell.rowSpan));
            if (!cell.figureGrows) {
                // A row of fixed height keeps it: the figure is cut, and told.
                if (needed > spanned + 0.01)
                    m_unfit.append(text);
                continue;
            }
            if (needed > spanned)
                grown.heights[cell.row + cell.rowSpan - 1] += needed - spanned;
            if (celltextfit::keptWhole(text))
                m_broken.append(text);
            grown.cells.append({i, text, needed});
        }
        return grown;
    }

    // Every text of the band instance with the height it needs: a band cut below its
    // design cuts texts that kept the row's height too.
    QList<GrownCell> textCells(const CompiledBand &band, const TextScope &scope)
    {
        QList<GrownCell> out;
        for (int i = 0; i < int(band.cells.size()); ++i) {
            const CompiledCell &cell = band.cells[i];
            const QString text = cell.text.text(scope);
            if (!text.isEmpty())
                out.append({i, text,
                            std::max(needed(cell, text), m_measure.lineHeight(font(cell.style)))});
        }
        return out;
    }

    // Past an empty page's height the rows give their growth back, the last first.
    void keepToPage(const CompiledBand &band, Grown &grown)
    {
        QList<double> &heights = grown.heights;
        const double excess = sum(heights) - std::max(m_tallest, band.height);
        if (excess <= 0)
            return;
        giveBack(heights, band.rowHeights, excess);
        keepCut(band, grown, m_cut);
    }

    // The rows give `excess` back, the last first, none below its `floor`; what they could
    // not give back.
    static double giveBack(QList<double> &heights, const QList<double> &floor, double excess)
    {
        for (int r = int(heights.size()) - 1; r >= 0 && excess > 0; --r) {
            const double given = std::min(excess, heights.at(r) - floor.at(r));
            heights[r] -= given;
            excess -= given;
        }
        return excess;
    }

    // The texts the rows' heights no longer hold whole.
    static void keepCut(const CompiledBand &band, const Grown &grown, QStringList &cut)
    {
        for (const GrownCell &g : grown.cells) {
            const CompiledCell &cell = band.cells[g.cell];
            if (g.needed > sum(grown.heights.mid(cell.row, cell.rowSpan)) + 0.01)
                cut.append(g.text);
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
    double m_smallest;
    celltextfit::Measure m_measure;
    QStringList m_cut;
    QMap<BandKind, QStringList> m_cutBands;
    QStringList m_unfit;
    QStringList m_broken;
};

// What the operator is told of texts a page, or the room of a band printed once per page,
// could not hold, and of figures a row of fixed height could not hold whole.
QString cutNotice(const QStringList &cut, const QMap<BandKind, QStringList> &cutBands,
                  const QStringList &unfit, const QStringList &broken)
{
    QStringList lines;
    const auto add = [&lines](const QString &line) {
        if (!lines.contains(line))
            lines << line;
    };
    for (const QString &text : cut)
        add(QStringLiteral("文字太长，一页纸放不下：“%1…”超出一页的部分没有打印。")
                .arg(text.simplified().left(20)));
    for (auto it = cutBands.begin(); it != cutBands.end(); ++it)
        for (const QString &text : it.value())
            add(QStringLiteral("文字太长，%1放不下：“%2…”超出的部分没有打印。")
                    .arg(bandkind::caption(it.key()), text.simplified().left(20)));
    // Each text once, the first ten named.
    const auto named = [](const QStringList &texts) {
        QStringList once;
        for (const QString &text : texts)
            if (!once.contains(text))
                once << text;
        constexpr int Named = 10;
        return QStringLiteral("“%1”%2").arg(
            once.mid(0, Named).join(QStringLiteral("”、“")),
            once.size() > Named ? QStringLiteral("等 %1 个").arg(once.size()) : QString());
    };
    if (!unfit.isEmpty())
        add(QStringLiteral(
                "数字或编号太长，格子里放不下，印成了“###”：%1。请加宽该栏或改用大一些的纸张。")
                .arg(named(unfit)));
    if (!broken.isEmpty())
        add(QStringLiteral(
                "数字太长，格子里一行放不下，分成几行印出：%1。请加宽该栏或改用大一些的纸张。")
                .arg(named(broken)));
    return lines.join(u'\n');
}

// The room each band printed once per page is given. Together they take at most `room` (the
// page less the tallest row of the rest, or half the page where that row is taller); a band that
// needs less than an even share of what is left keeps what it needs, the others share the rest
// evenly.
QList<double> bandRooms(const QList<double> &needs, double room)
{
    QList<int> order(needs.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&needs](int a, int b) { return needs[a] < needs[b]; });
    QList<double> rooms(needs.size());
    double left = std::max(room, 0.0);
    for (int k = 0; k < order.size(); ++k) {
        const int i = order.at(k);
        rooms[i] = std::min(needs.at(i), left / double(order.size() - k));
        left -= rooms[i];
    }
    return rooms;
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

PreparedRow prepareRow(const Placement &placement, int r, double rowTop, const TextScope &scope,
                       RowSizer &sizer)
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
        out.whole = sizer.whole(cell, out.text, out.rect.height());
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
        return layOut(celltextfit::SmallestPoints);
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
    // Shrunk by `scale`, a figure may shrink as far as the smallest legible size on the
    // paper it prints on.
    PreparedReport report =
        shrunk(ReportBuilder(enlarged, m_data).layOut(celltextfit::SmallestPoints / fit.scale),
               fit.scale, fit.page);
    report.notice = QStringList{fit.notice, report.notice}.join(u'\n').trimmed();
    return report;
}

PreparedReport ReportBuilder::layOut(double smallest) const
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
    // decide the room each page leaves for the rest. Each is cut at its share of the page,
    // so that none prints over another or leaves no room for a row of the rest.
    const QList<CellStyle> styleList = styles.styles();
    const double pageHeight = m_template.page.contentRect().height();
    RowSizer fixedSizer(styleList, pageHeight, smallest);
    std::vector<CompiledBand *> fixed;
    QList<double> needs;
    double body = 0;
    for (CompiledBand &band : bands) {
        if (band.kind == BandKind::Title || band.kind == BandKind::PageHeader ||
            band.kind == BandKind::PageFooter) {
            fixed.push_back(&band);
            needs << fixedSizer.grownHeight(band, TextScope());
        } else {
            for (double row : std::as_const(band.rowHeights))
                body = std::max(body, row);
        }
    }
    const QList<double> rooms = bandRooms(needs, pageHeight - std::min(body, pageHeight / 2));
    double fixedHeight = 0;
    for (size_t i = 0; i < fixed.size(); ++i) {
        CompiledBand &band = *fixed[i];
        band.rowHeights = fixedSizer.heightsWithin(band, TextScope(), rooms.at(int(i)));
        band.height = sum(band.rowHeights);
        fixedHeight += band.height;
    }
    RowSizer sizer(styleList, pageHeight - fixedHeight, smallest);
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
    report.notice =
        cutNotice(sizer.cut(), fixedSizer.cutBands(), fixedSizer.unfit() + sizer.unfit(),
                  fixedSizer.broken() + sizer.broken());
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
                // A row its band's room left no height prints nothing.
                if (placement.rowHeights.at(r) > 0)
                    page.rows.append(prepareRow(placement, r, rowTop, scope, sizer));
                rowTop += placement.rowHeights.at(r);
            }
        }
        report.pages.append(page);
    }
    return report;
}
