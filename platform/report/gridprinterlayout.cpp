#include "gridprinterlayout.h"

#include "inifile.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace gridprint
{

namespace
{

const QString DefaultSection = QStringLiteral("default_rept");

// Positions in the old layouts were kept in report units of 3.6 to the millimetre, rounded
// half to even; widths read from the file keep that grain.
double toUnits(double mm)
{
    return std::nearbyint(mm * 3.6);
}

double positiveOr(double value, double fallback)
{
    return value == 0 ? fallback : value;
}

bool readInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    return ok;
}

bool readDouble(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value);
}

// Reads "<prefix>1", "<prefix>2", … until the first number that is missing.
template <typename Take>
void readNumbered(const IniFile &ini, const QString &section, const QString &prefix, Take take)
{
    for (int n = 1;; ++n) {
        const QString key = prefix + QString::number(n);
        if (!ini.hasKey(section, key))
            return;
        const QString value = ini.readString(section, key);
        if (value.trimmed().size() > 1)
            take(value);
    }
}

StyleSpec styleOf(const TextFont &font)
{
    StyleSpec spec;
    spec.font = font.name;
    spec.size = font.size;
    spec.bold = (font.style & StyleBold) != 0;
    spec.italic = (font.style & StyleItalic) != 0;
    spec.underline = (font.style & StyleUnderline) != 0;
    spec.align = font.align == AlignRight    ? Qt::AlignRight
                 : font.align == AlignCenter ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    return spec;
}

StyleSpec ruled(StyleSpec spec)
{
    spec.borders = BorderAll;
    spec.wrap = true;
    return spec;
}

// Edges closer than this are one edge: a hundredth of a millimetre is below any printer.
constexpr double Tolerance = 0.01;

void addEdge(QList<double> &edges, double at)
{
    for (double e : edges) {
        if (std::abs(e - at) < Tolerance)
            return;
    }
    edges.append(at);
}

int edgeIndex(const QList<double> &edges, double at)
{
    int best = 0;
    for (int i = 1; i < edges.size(); ++i) {
        if (std::abs(edges.at(i) - at) < std::abs(edges.at(best) - at))
            best = i;
    }
    return best;
}

void sortCells(TemplateRow &row)
{
    std::sort(row.cells.begin(), row.cells.end(),
              [](const TemplateCell &a, const TemplateCell &b) { return a.column < b.column; });
}

// A text placed freely in a band: the title and the notes. The band's rows and the page's
// columns are cut at every box edge, so each box becomes one merged cell.
struct Box {
    double left, top, width, height;
    QString text;
    StyleSpec style;
};

Band positionedBand(BandKind kind, double minHeight, const QList<Box> &boxes,
                    const QList<double> &xEdges)
{
    double height = minHeight;
    for (const Box &b : boxes)
        height = std::max(height, b.top + b.height);
    QList<double> yEdges{0, height};
    for (const Box &b : boxes) {
        addEdge(yEdges, std::clamp(b.top, 0.0, height));
        addEdge(yEdges, std::clamp(b.top + b.height, 0.0, height));
    }
    std::sort(yEdges.begin(), yEdges.end());

    Band band;
    band.kind = kind;
    for (int r = 0; r + 1 < yEdges.size(); ++r) {
        TemplateRow row;
        row.height = yEdges.at(r + 1) - yEdges.at(r);
        band.rows.append(row);
    }
    // The boxes were arranged not to overlap (arrange()), so each gets cells of its own.
    for (const Box &b : boxes) {
        const int row = edgeIndex(yEdges, b.top);
        const int col = edgeIndex(xEdges, b.left);
        const int rows = edgeIndex(yEdges, b.top + b.height) - row;
        const int cols = edgeIndex(xEdges, b.left + b.width) - col;
        if (rows <= 0 || cols <= 0)
            continue;
        TemplateCell &cell = band.rows[row].ensureCell(col);
        cell.colSpan = cols;
        cell.rowSpan = rows;
        cell.text = b.text;
        cell.style = b.style;
    }
    for (TemplateRow &row : band.rows)
        sortCells(row);
    return band;
}

bool overlap(const Box &a, const Box &b)
{
    return a.left < b.left + b.width - Tolerance && b.left < a.left + a.width - Tolerance &&
           a.top < b.top + b.height - Tolerance && b.top < a.top + a.height - Tolerance;
}

// Every box is printed, so where the old report drew texts over each other they are set
// apart: a box reaching past the right margin moves left to end at it, and a box overlapping
// one before it moves down below that one.
QList<Box> arrange(const QList<Box> &boxes, double usable)
{
    QList<Box> placed;
    for (Box b : boxes) {
        b.width = std::clamp(b.width, 0.0, usable);
        b.height = std::max(b.height, 0.0);
        b.left = std::clamp(b.left, 0.0, usable - b.width);
        b.top = std::max(b.top, 0.0);
        for (bool moved = true; moved;) {
            moved = false;
            for (const Box &p : placed) {
                if (overlap(b, p)) {
                    b.top = p.top + p.height;
                    moved = true;
                }
            }
        }
        placed.append(b);
    }
    return placed;
}

// The title is centred over the whole width; notes beside it on its line (a telephone
// number at the left, a date at the right) keep their places and the title gives way
// equally on both sides, as long as a third of the width stays for it.
Box titleBeside(Box title, const QList<Box> &notes, double usable)
{
    double inset = 0;
    for (const Box &n : notes) {
        if (!overlap(title, n))
            continue;
        const bool leftSide = n.left + n.width / 2 < usable / 2;
        inset = std::max(inset, leftSide ? n.left + n.width : usable - n.left);
    }
    if (usable - 2 * inset >= usable / 3) {
        title.left = inset;
        title.width = usable - 2 * inset;
    }
    return title;
}

QList<Box> noteBoxes(const QList<Note> &notes)
{
    QList<Box> boxes;
    for (const Note &n : notes) {
        StyleSpec style = styleOf(n.font);
        style.wrap = true;
        boxes.append({n.left, n.top, n.width, n.height, normalizeExpression(n.text), style});
    }
    return boxes;
}

// The paper, its turn and its margins as the section gives them.
PageSetup pageOf(const Settings &s)
{
    PageSetup page;
    if (s.paper.isEmpty()) {
        page.paper.clear();
        page.size = s.customSize;
    } else {
        page.paper = s.paper;
        page.size = *PageSetup::paperSize(s.paper);
    }
    page.orientation = s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    page.margins = QMarginsF(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom);
    return page;
}

// The texts placed freely: the title with the header notes, once on the first page, and the
// footer notes at the foot of every page.
struct Placed {
    QList<Box> title;
    QList<Box> footer;
};

Placed placedBoxes(const Content &content, double usable)
{
    // The title sits 2.2 mm into its band.
    StyleSpec titleStyle;
    titleStyle.font = QStringLiteral("宋体");
    titleStyle.size = 15;
    titleStyle.bold = true;
    titleStyle.align = Qt::AlignHCenter;
    const QList<Box> headerNotes = noteBoxes(content.settings.headerNotes);
    const Box title{0, 8 / 3.6, usable, 28 / 3.6, content.title, titleStyle};
    return {arrange(QList<Box>{titleBeside(title, headerNotes, usable)} + headerNotes, usable),
            arrange(noteBoxes(content.settings.footerNotes), usable)};
}

// The page's columns: the grid's widths shared out over the width between the margins, cut
// further at every edge of a placed box, so that each grid column is a span of them.
class ColumnGrid
{
public:
    ColumnGrid(const QList<Column> &columns, double usable, const Placed &placed)
    {
        double total = 0;
        for (const Column &c : columns)
            total += std::max(c.width, 0.0);
        m_columnEdges.append(0);
        for (const Column &c : columns) {
            const double share = total > 0 ? std::max(c.width, 0.0) / total : 1.0 / columns.size();
            m_columnEdges.append(m_columnEdges.last() + share * usable);
        }
        m_edges = m_columnEdges;
        for (const QList<Box> *boxes : {&placed.title, &placed.footer}) {
            for (const Box &b : *boxes) {
                addEdge(m_edges, b.left);
                addEdge(m_edges, b.left + b.width);
            }
        }
        std::sort(m_edges.begin(), m_edges.end());
    }

    const QList<double> &edges() const { return m_edges; }
    QList<double> widths() const
    {
        QList<double> out;
        for (int i = 0; i + 1 < m_edges.size(); ++i)
            out.append(m_edges.at(i + 1) - m_edges.at(i));
        return out;
    }
    int pageColumns() const { return int(m_edges.size()) - 1; }
    // The page column grid column `column` starts at, and how many it spans.
    int firstOf(int column) const { return edgeIndex(m_edges, m_columnEdges.at(column)); }
    int spanOf(int column) const
    {
        return edgeIndex(m_edges, m_columnEdges.at(column + 1)) - firstOf(column);
    }
    // A cell over grid columns `from` to `to`.
    TemplateCell cellOver(int from, int to) const
    {
        TemplateCell cell;
        cell.column = firstOf(from);
        cell.colSpan = firstOf(to) + spanOf(to) - firstOf(from);
        return cell;
    }

private:
    QList<double> m_columnEdges;
    QList<double> m_edges;
};

// Column heads on every page; with bands a row of band captions above them.
Band columnHeads(const Content &content, const ColumnGrid &grid)
{
    const QList<Column> &columns = content.columns;
    Band heads;
    heads.kind = BandKind::PageHeader;
    const bool banded = !content.bands.isEmpty();
    for (int r = 0; r < (banded ? 2 : 1); ++r) {
        TemplateRow row;
        row.height = content.settings.headerHeight;
        heads.rows.append(row);
    }
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns.at(i);
        const bool inBand = banded && c.band >= 0 && c.band < content.bands.size();
        TemplateCell &cell = heads.rows[inBand ? 1 : 0].ensureCell(grid.firstOf(i));
        cell.colSpan = grid.spanOf(i);
        cell.rowSpan = banded && !inBand ? 2 : 1;
        cell.text = c.caption;
        cell.style = ruled(styleOf(c.header));
        // The band's caption over its columns, in the font of its last column.
        const bool lastOfBand =
            inBand && (i + 1 == columns.size() || columns.at(i + 1).band != c.band);
        if (lastOfBand) {
            int first = i;
            while (first > 0 && columns.at(first - 1).band == c.band)
                --first;
            TemplateCell &top = heads.rows[0].ensureCell(grid.firstOf(first));
            top.colSpan = grid.firstOf(i) + grid.spanOf(i) - grid.firstOf(first);
            top.text = content.bands.at(c.band).caption;
            top.style = ruled(styleOf(c.header));
        }
    }
    for (TemplateRow &row : heads.rows)
        sortCells(row);
    return heads;
}

// One row per record.
Band recordBand(const Content &content, const ColumnGrid &grid)
{
    Band detail;
    detail.kind = BandKind::Detail;
    detail.dataSet = dataSetName();
    TemplateRow line;
    line.height = content.settings.rowHeight;
    line.fixedHeight = content.settings.fixedRowHeight;
    for (int i = 0; i < content.columns.size(); ++i) {
        TemplateCell cell = grid.cellOver(i, i);
        cell.text = content.columns.at(i).expression;
        cell.style = ruled(styleOf(content.columns.at(i).cell));
        line.cells.append(cell);
    }
    detail.rows.append(line);
    return detail;
}

// The caption row over each group.
Band groupCaption(const Content &content, const ColumnGrid &grid)
{
    Band header;
    header.kind = BandKind::GroupHeader;
    TemplateRow row;
    row.height = content.settings.rowHeight;
    TemplateCell caption = grid.cellOver(0, int(content.columns.size()) - 1);
    caption.text = content.grouping->caption;
    caption.style = ruled(styleOf(content.columns.first().header));
    caption.style.align = Qt::AlignLeft;
    row.cells.append(caption);
    header.rows.append(row);
    return header;
}

// The sums under each group. A sum takes the room of the columns without one to its left, and
// ends at its own column's right edge, so a subtotal with its label keeps one line.
Band groupSums(const Content &content, const ColumnGrid &grid)
{
    const QList<Column> &columns = content.columns;
    Band sums;
    sums.kind = BandKind::GroupFooter;
    TemplateRow row;
    row.height = content.settings.rowHeight;
    int free = 0;
    const auto addCell = [&](int from, int to, const QString &text, Qt::Alignment align) {
        TemplateCell cell = grid.cellOver(from, to);
        cell.text = text;
        cell.style = ruled(styleOf(columns.at(to).header));
        cell.style.align = align;
        row.cells.append(cell);
    };
    for (int i = 0; i < columns.size(); ++i) {
        const QString sum = content.grouping->sums.value(i);
        if (sum.isEmpty())
            continue;
        addCell(free, i, sum, Qt::AlignRight);
        free = i + 1;
    }
    if (free < columns.size())
        addCell(free, int(columns.size()) - 1, QString(), Qt::AlignLeft);
    sums.rows.append(row);
    return sums;
}

// The records' bands: one row per record, in groups under their captions and over their sums
// where the content is grouped.
QList<Band> recordBands(const Content &content, const ColumnGrid &grid)
{
    Band detail = recordBand(content, grid);
    if (!content.grouping)
        return {detail};
    detail.groupField = content.grouping->field;
    return {groupCaption(content, grid), detail, groupSums(content, grid)};
}

// The totals row after the last record, or the footnote when nothing is totalled; nothing
// when there is neither.
std::optional<Band> totalsBand(const Content &content, const ColumnGrid &grid)
{
    const Settings &s = content.settings;
    const bool footers = std::any_of(content.footers.begin(), content.footers.end(),
                                     [](const QString &f) { return !f.isEmpty(); });
    if (!footers && s.footnote.isEmpty())
        return std::nullopt;
    Band totals;
    // Under grouped rows the totals close the report, after the last group's sums.
    totals.kind = content.grouping ? BandKind::Summary : BandKind::GroupFooter;
    TemplateRow row;
    row.height = s.rowHeight;
    if (footers) {
        for (int i = 0; i < content.columns.size(); ++i) {
            const QString footer = content.footers.value(i);
            TemplateCell cell = grid.cellOver(i, i);
            cell.text = i == 0 ? (footer.isEmpty() ? QStringLiteral("小计")
                                                   : QStringLiteral("小计 ") + footer)
                               : footer;
            TextFont font = content.columns.at(i).header;
            font.align = AlignLeft;
            cell.style = ruled(styleOf(font));
            row.cells.append(cell);
        }
    } else {
        TemplateCell cell;
        cell.colSpan = grid.pageColumns();
        cell.text = s.footnote;
        cell.style = ruled(styleOf({QStringLiteral("宋体"), StyleBold, 9, AlignLeft}));
        row.cells.append(cell);
    }
    totals.rows.append(row);
    return totals;
}

// Footer notes and the page number at the foot of every page.
Band pageFoot(const Settings &s, const QList<Box> &footerBoxes, const ColumnGrid &grid)
{
    StyleSpec numberStyle;
    numberStyle.font = QStringLiteral("宋体");
    numberStyle.size = 9;
    numberStyle.align = Qt::AlignHCenter;
    const QString pageNumber = QStringLiteral("第[#page]页 共[#pages]页");
    const QList<double> &edges = grid.edges();
    if (s.footerNotes.isEmpty())
        return positionedBand(BandKind::PageFooter, s.footerHeight,
                              {{0, 0, edges.last(), s.footerHeight, pageNumber, numberStyle}},
                              edges);
    Band foot = positionedBand(BandKind::PageFooter, s.footerHeight, footerBoxes, edges);
    TemplateRow numbers;
    numbers.height = 5;
    TemplateCell cell;
    cell.colSpan = grid.pageColumns();
    cell.text = pageNumber;
    cell.style = numberStyle;
    numbers.cells.append(cell);
    foot.rows.append(numbers);
    return foot;
}

} // namespace

QString dataSetName()
{
    return QStringLiteral("表格数据");
}

QString sectionOf(const IniFile &ini, const QString &reportName)
{
    const QString name = reportName.trimmed();
    return name.isEmpty() || !ini.hasSection(name) ? DefaultSection : name;
}

Settings readSettings(const IniFile *ini, const QString &section)
{
    Settings s;
    if (!ini)
        return s;
    s.title = ini->readString(section, u"标题");
    s.customSize = QSizeF(positiveOr(ini->readFloat(section, u"纸张宽", 228.94), 228.94),
                          positiveOr(ini->readFloat(section, u"纸张高", 161.97), 161.97));
    s.footnote = ini->readString(section, u"脚注");
    const QString paper = ini->readString(section, u"纸张大小").trimmed().toUpper();
    s.paper = paper == u"A3"       ? QStringLiteral("A3")
              : paper == u"自定义" ? QString()
                                   : QStringLiteral("A4");
    s.marginTop = ini->readFloat(section, u"上边距", 0);
    s.marginBottom = ini->readFloat(section, u"下边距", 0);
    s.marginLeft = ini->readFloat(section, u"左边距", 0);
    s.marginRight = ini->readFloat(section, u"右边距", 0);
    s.landscape = ini->readString(section, u"打印方向") == u"横向";
    s.titleHeight = positiveOr(ini->readFloat(section, u"表格首部高", 20), 20);
    s.headerHeight = positiveOr(ini->readFloat(section, u"表元格标高", 20), 20);
    s.rowHeight = positiveOr(ini->readFloat(section, u"表元格栏高", 20), 20);
    s.footerHeight = positiveOr(ini->readFloat(section, u"表格尾部高", 20), 20);
    s.fixedRowHeight = ini->readInteger(section, u"表格自动换行", 0) == 1;
    readNumbered(*ini, section, QStringLiteral("栏标"), [&s](const QString &value) {
        QString footer;
        if (const auto column = parseColumn(value, &footer)) {
            s.columns.append(*column);
            s.footers.append(footer);
        }
    });
    readNumbered(*ini, section, QStringLiteral("标注"), [&s](const QString &value) {
        if (const auto note = parseNote(value))
            s.headerNotes.append(*note);
    });
    readNumbered(*ini, section, QStringLiteral("尾注"), [&s](const QString &value) {
        if (const auto note = parseNote(value))
            s.footerNotes.append(*note);
    });
    return s;
}

std::optional<Column> parseColumn(const QString &text, QString *footer)
{
    const QStringList f = text.split(u',');
    if (f.size() != 11 && f.size() != 12)
        return std::nullopt;
    Column c;
    c.caption = f.at(0).trimmed();
    c.name = c.caption;
    c.header.name = f.at(1).trimmed();
    c.expression = normalizeExpression(f.at(5).trimmed());
    c.cell.name = f.at(6).trimmed();
    int headerSize = 0, cellSize = 0;
    double widthMm = 0;
    if (!readInt(f.at(2), &c.header.style) || !readInt(f.at(3), &headerSize) ||
        !readInt(f.at(4), &c.header.align) || !readInt(f.at(7), &c.cell.style) ||
        !readInt(f.at(8), &cellSize) || !readInt(f.at(9), &c.cell.align) ||
        !readDouble(f.at(10), &widthMm))
        return std::nullopt;
    c.header.size = headerSize;
    c.cell.size = cellSize;
    c.width = toUnits(widthMm);
    if (footer)
        *footer = f.size() == 12 ? normalizeExpression(f.at(11).trimmed()) : QString();
    return c;
}

std::optional<Note> parseNote(const QString &text)
{
    const QStringList f = text.split(u',');
    if (f.size() != 9)
        return std::nullopt;
    Note n;
    n.text = f.at(0).trimmed();
    n.font.name = f.at(1).trimmed();
    int size = 0;
    if (!readInt(f.at(2), &n.font.style) || !readInt(f.at(3), &n.font.align) ||
        !readInt(f.at(4), &size) || !readDouble(f.at(5), &n.left) || !readDouble(f.at(6), &n.top) ||
        !readDouble(f.at(7), &n.width) || !readDouble(f.at(8), &n.height))
        return std::nullopt;
    n.font.size = size;
    return n;
}

QString normalizeExpression(const QString &text)
{
    // [SUM([je])], [sum([frDBDataSet1."je"])], [count([je])]
    static const QRegularExpression summary(
        QString::fromUtf8(
            R"re(\[\s*(sum|count|avg|min|max)\s*\(\s*\[\s*(?:\w+\.)?"?([^\]"]+?)"?\s*\]\s*\)\s*\])re"),
        QRegularExpression::CaseInsensitiveOption);
    // [frDBDataSet1."je"]
    static const QRegularExpression quotedField(
        QString::fromUtf8(R"re(\[\s*\w+\."([^"\]]+)"\s*\])re"));
    QString result;
    qsizetype at = 0;
    auto it = summary.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        result += text.mid(at, m.capturedStart() - at);
        const QString function = m.captured(1).toLower();
        result += function == u"count" ? QStringLiteral("[count(%1)]").arg(dataSetName())
                                       : QStringLiteral("[%1(%2.%3)]")
                                             .arg(function, dataSetName(), m.captured(2).trimmed());
        at = m.capturedEnd();
    }
    result += text.mid(at);
    result.replace(quotedField, QStringLiteral("[\\1]"));
    return result;
}

std::optional<ReportTemplate> layout(const Content &content)
{
    if (content.columns.isEmpty())
        return std::nullopt;
    ReportTemplate t;
    t.page = pageOf(content.settings);
    const double usable =
        t.page.paperSize().width() - t.page.margins.left() - t.page.margins.right();
    if (usable <= 0)
        return std::nullopt;
    const Placed placed = placedBoxes(content, usable);
    const ColumnGrid grid(content.columns, usable, placed);
    t.columns = grid.widths();
    t.bands.append(
        positionedBand(BandKind::Title, content.settings.titleHeight, placed.title, grid.edges()));
    t.bands.append(columnHeads(content, grid));
    t.bands.append(recordBands(content, grid));
    if (const std::optional<Band> totals = totalsBand(content, grid))
        t.bands.append(*totals);
    t.bands.append(pageFoot(content.settings, placed.footer, grid));
    return t;
}

} // namespace gridprint
