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
    for (TemplateRow &row : band.rows) {
        std::sort(row.cells.begin(), row.cells.end(),
                  [](const TemplateCell &a, const TemplateCell &b) { return a.column < b.column; });
    }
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
    const Settings &s = content.settings;
    const QList<Column> &columns = content.columns;
    if (columns.isEmpty())
        return std::nullopt;

    ReportTemplate t;
    if (s.paper.isEmpty()) {
        t.page.paper.clear();
        t.page.size = s.customSize;
    } else {
        t.page.paper = s.paper;
        t.page.size = *PageSetup::paperSize(s.paper);
    }
    t.page.orientation = s.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    t.page.margins = QMarginsF(s.marginLeft, s.marginTop, s.marginRight, s.marginBottom);
    const double usable = t.page.paperSize().width() - s.marginLeft - s.marginRight;
    if (usable <= 0)
        return std::nullopt;

    // The grid's widths shared out over the width between the margins.
    double total = 0;
    for (const Column &c : columns)
        total += std::max(c.width, 0.0);
    QList<double> columnEdges{0};
    for (const Column &c : columns) {
        const double share = total > 0 ? std::max(c.width, 0.0) / total : 1.0 / columns.size();
        columnEdges.append(columnEdges.last() + share * usable);
    }
    // Title and header notes, once on the first page. The title sits 2.2 mm into its band.
    StyleSpec titleStyle;
    titleStyle.font = QStringLiteral("宋体");
    titleStyle.size = 15;
    titleStyle.bold = true;
    titleStyle.align = Qt::AlignHCenter;
    const QList<Box> headerNotes = noteBoxes(s.headerNotes);
    const Box title{0, 8 / 3.6, usable, 28 / 3.6, content.title, titleStyle};
    const QList<Box> titleBoxes =
        arrange(QList<Box>{titleBeside(title, headerNotes, usable)} + headerNotes, usable);
    const QList<Box> footerBoxes = arrange(noteBoxes(s.footerNotes), usable);

    QList<double> edges = columnEdges;
    for (const QList<Box> *boxes : {&titleBoxes, &footerBoxes}) {
        for (const Box &b : *boxes) {
            addEdge(edges, b.left);
            addEdge(edges, b.left + b.width);
        }
    }
    std::sort(edges.begin(), edges.end());
    for (int i = 0; i + 1 < edges.size(); ++i)
        t.columns.append(edges.at(i + 1) - edges.at(i));
    const int allColumns = int(t.columns.size());
    auto firstOf = [&](int column) { return edgeIndex(edges, columnEdges.at(column)); };
    auto spanOf = [&](int column) {
        return edgeIndex(edges, columnEdges.at(column + 1)) - firstOf(column);
    };

    t.bands.append(positionedBand(BandKind::Title, s.titleHeight, titleBoxes, edges));

    // Column heads on every page; with bands a row of band captions above them.
    Band heads;
    heads.kind = BandKind::PageHeader;
    const bool banded = !content.bands.isEmpty();
    for (int r = 0; r < (banded ? 2 : 1); ++r) {
        TemplateRow row;
        row.height = s.headerHeight;
        heads.rows.append(row);
    }
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns.at(i);
        const bool inBand = banded && c.band >= 0 && c.band < content.bands.size();
        TemplateCell &cell = heads.rows[inBand ? 1 : 0].ensureCell(firstOf(i));
        cell.colSpan = spanOf(i);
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
            TemplateCell &top = heads.rows[0].ensureCell(firstOf(first));
            top.colSpan = firstOf(i) + spanOf(i) - firstOf(first);
            top.text = content.bands.at(c.band).caption;
            top.style = ruled(styleOf(c.header));
        }
    }
    for (TemplateRow &row : heads.rows) {
        std::sort(row.cells.begin(), row.cells.end(),
                  [](const TemplateCell &a, const TemplateCell &b) { return a.column < b.column; });
    }
    t.bands.append(heads);

    // One row per record.
    Band detail;
    detail.kind = BandKind::Detail;
    detail.dataSet = dataSetName();
    TemplateRow line;
    line.height = s.rowHeight;
    line.fixedHeight = s.fixedRowHeight;
    for (int i = 0; i < columns.size(); ++i) {
        TemplateCell cell;
        cell.column = firstOf(i);
        cell.colSpan = spanOf(i);
        cell.text = columns.at(i).expression;
        cell.style = ruled(styleOf(columns.at(i).cell));
        if (!columns.at(i).format.isEmpty())
            cell.style.format = columns.at(i).format;
        line.cells.append(cell);
    }
    detail.rows.append(line);
    if (content.grouping) {
        const Grouping &g = *content.grouping;
        detail.groupField = g.field;
        Band header;
        header.kind = BandKind::GroupHeader;
        TemplateRow captionRow;
        captionRow.height = s.rowHeight;
        TemplateCell caption;
        caption.column = firstOf(0);
        caption.colSpan = firstOf(int(columns.size()) - 1) + spanOf(int(columns.size()) - 1);
        caption.text = g.caption;
        caption.style = ruled(styleOf(columns.first().header));
        caption.style.align = Qt::AlignLeft;
        captionRow.cells.append(caption);
        header.rows.append(captionRow);
        t.bands.append(header);
        t.bands.append(detail);
        // A sum takes the room of the columns without one to its left, and ends at its own
        // column's right edge, so a subtotal with its label keeps one line.
        Band sums;
        sums.kind = BandKind::GroupFooter;
        TemplateRow row;
        row.height = s.rowHeight;
        int free = 0;
        const auto addCell = [&](int from, int to, const QString &text, Qt::Alignment align) {
            TemplateCell cell;
            cell.column = firstOf(from);
            cell.colSpan = firstOf(to) + spanOf(to) - firstOf(from);
            cell.text = text;
            cell.style = ruled(styleOf(columns.at(to).header));
            cell.style.align = align;
            row.cells.append(cell);
        };
        for (int i = 0; i < columns.size(); ++i) {
            if (g.sums.value(i).isEmpty())
                continue;
            addCell(free, i, g.sums.value(i), Qt::AlignRight);
            free = i + 1;
        }
        if (free < columns.size())
            addCell(free, int(columns.size()) - 1, QString(), Qt::AlignLeft);
        sums.rows.append(row);
        t.bands.append(sums);
    } else {
        t.bands.append(detail);
    }

    // The totals row after the last record, or the footnote when nothing is totalled.
    const bool footers = std::any_of(content.footers.begin(), content.footers.end(),
                                     [](const QString &f) { return !f.isEmpty(); });
    if (footers || !s.footnote.isEmpty()) {
        Band totals;
        // Under grouped rows the totals close the report, after the last group's sums.
        totals.kind = content.grouping ? BandKind::Summary : BandKind::GroupFooter;
        TemplateRow row;
        row.height = s.rowHeight;
        if (footers) {
            for (int i = 0; i < columns.size(); ++i) {
                const QString footer = content.footers.value(i);
                TemplateCell cell;
                cell.column = firstOf(i);
                cell.colSpan = spanOf(i);
                cell.text = i == 0 ? (footer.isEmpty() ? QStringLiteral("小计")
                                                       : QStringLiteral("小计 ") + footer)
                                   : footer;
                TextFont font = columns.at(i).header;
                font.align = AlignLeft;
                cell.style = ruled(styleOf(font));
                row.cells.append(cell);
            }
        } else {
            TemplateCell cell;
            cell.colSpan = allColumns;
            cell.text = s.footnote;
            cell.style = ruled(styleOf({QStringLiteral("宋体"), StyleBold, 9, AlignLeft}));
            row.cells.append(cell);
        }
        totals.rows.append(row);
        t.bands.append(totals);
    }

    // Footer notes and the page number at the foot of every page.
    StyleSpec numberStyle;
    numberStyle.font = QStringLiteral("宋体");
    numberStyle.size = 9;
    numberStyle.align = Qt::AlignHCenter;
    const QString pageNumber = QStringLiteral("第[#page]页 共[#pages]页");
    Band foot;
    if (s.footerNotes.isEmpty()) {
        foot =
            positionedBand(BandKind::PageFooter, s.footerHeight,
                           {{0, 0, edges.last(), s.footerHeight, pageNumber, numberStyle}}, edges);
    } else {
        foot = positionedBand(BandKind::PageFooter, s.footerHeight, footerBoxes, edges);
        TemplateRow numbers;
        numbers.height = 5;
        TemplateCell cell;
        cell.colSpan = allColumns;
        cell.text = pageNumber;
        cell.style = numberStyle;
        numbers.cells.append(cell);
        foot.rows.append(numbers);
    }
    t.bands.append(foot);
    return t;
}

} // namespace gridprint
