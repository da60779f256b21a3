/*
 * Turns the bytes of a report template into a ReportTemplate, or into a TemplateError that holds a
 * message and the file line it concerns. read checks the size and the UTF-8 encoding, drops a
 * byte-order mark and CRLF line ends, and hands the text to Parser. Parser reads a header line
 * with the magic word and the version, then statements that each start with a keyword followed by
 * key or key=value tokens. Every failure inside the parser throws ParseFailure, which read catches
 * and pairs with the parser's current line. Each band's grid is checked when the band closes, and
 * the band order once all bands are read.
 */
#include "templatereader.h"

#include "bandgrid.h"
#include "celltext.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <utility>

namespace
{

// The first token of the header line; the version follows it as a second bare token.
const char FileMagic[] = "qintra-report";
// Version 2 files end with the mark and are refused without it, so that a file cut short at
// a line's end is told; version 1 designs, saved before the mark existed, are read as they
// always were, with or without it. The version, not the mark, tells them apart: a version 1
// file that lost its last lines cannot be told from a whole one, a version 2 file can.
const int MarkedVersion = 2;
const int OldestVersion = 1;
// The last statement of every version 2 template.
const char EndMark[] = "end";

// What the reader accepts, well beyond any printout on paper: a file past these is refused
// at once, before it can cost time or memory.
const qint64 MaxFileBytes = 2 * 1024 * 1024;
// Each limit is checked where its item is added, so the error carries the line that passes it. The
// line length is measured before trimming.
const int MaxLineLength = 20000;
const int MaxColumns = 100;
const int MaxBands = 100;
const int MaxRowsPerBand = 500;
const int MaxStyles = 500;

// One word of a statement: a bare key, or key=value. hasValue tells "key=" with an empty value
// apart from a bare key.
struct Token {
    QString key;
    QString value;
    bool hasValue = false;
};

// Thrown inside the parser and turned into a TemplateError at its surface.
struct ParseFailure {
    QString message;
};

[[noreturn]] void failWith(const QString &message)
{
    throw ParseFailure{message};
}

// Splits a trimmed line on whitespace; a key runs up to whitespace or '='. A quoted value may hold
// spaces: a backslash takes the next character literally and \n becomes a newline, so text="a
// \"b\"" gives a "b". An unquoted value runs to the next whitespace and keeps any quotes inside
// it. A quote that is never closed fails.
QList<Token> tokenize(const QString &line)
{
    QList<Token> tokens;
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        while (i < n && line.at(i).isSpace())
            ++i;
        if (i == n)
            break;
        Token token;
        while (i < n && !line.at(i).isSpace() && line.at(i) != u'=')
            token.key += line.at(i++);
        if (i < n && line.at(i) == u'=') {
            token.hasValue = true;
            ++i;
            if (i < n && line.at(i) == u'"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = line.at(i++);
                    if (c == u'"') {
                        closed = true;
                        break;
                    }
                    if (c == u'\\' && i < n) {
                        const QChar e = line.at(i++);
                        token.value += e == u'n' ? QChar(u'\n') : e;
                        continue;
                    }
                    token.value += c;
                }
                if (!closed)
                    failWith(QStringLiteral("属性“%1”的引号没有结束").arg(token.key));
            } else {
                while (i < n && !line.at(i).isSpace())
                    token.value += line.at(i++);
            }
        }
        tokens.append(token);
    }
    return tokens;
}

// The range is inclusive at both ends; text that is not a number fails with the same message as a
// number out of range.
double number(const Token &token, double min, double max)
{
    bool ok = false;
    const double value = token.value.toDouble(&ok);
    if (!ok || value < min || value > max)
        failWith(QStringLiteral("属性“%1”的值“%2”应是 %3 到 %4 之间的数")
                     .arg(token.key, token.value)
                     .arg(min)
                     .arg(max));
    return value;
}

int integer(const Token &token, int min, int max)
{
    bool ok = false;
    const int value = token.value.toInt(&ok);
    if (!ok || value < min || value > max)
        failWith(QStringLiteral("属性“%1”的值“%2”应是 %3 到 %4 之间的整数")
                     .arg(token.key, token.value)
                     .arg(min)
                     .arg(max));
    return value;
}

// Accepts yes, true or 1 and no, false or 0, in any letter case; every other value fails.
bool flag(const Token &token)
{
    const QString v = token.value.toLower();
    if (v == QLatin1String("yes") || v == QLatin1String("true") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("no") || v == QLatin1String("false") || v == QLatin1String("0"))
        return false;
    failWith(QStringLiteral("属性“%1”的值应是 yes 或 no").arg(token.key));
}

// QColor::fromString also takes colour names and other forms, so #rrggbb in the message is only
// the suggested form.
QColor color(const Token &token)
{
    const QColor value = QColor::fromString(token.value);
    if (!value.isValid())
        failWith(QStringLiteral("“%1”不是颜色（应写作 #rrggbb）").arg(token.value));
    return value;
}

// "none" and "all" must stand as whole words. Otherwise each letter adds one side, so "lr" gives
// left and right, and a repeated letter changes nothing.
int borders(const Token &token)
{
    const QString v = token.value.toLower();
    if (v == QLatin1String("none"))
        return 0;
    if (v == QLatin1String("all"))
        return BorderAll;
    int sides = 0;
    for (const QChar c : v) {
        switch (c.unicode()) {
        case u'l':
            sides |= BorderLeft;
            break;
        case u't':
            sides |= BorderTop;
            break;
        case u'r':
            sides |= BorderRight;
            break;
        case u'b':
            sides |= BorderBottom;
            break;
        default:
            failWith(
                QStringLiteral("边框“%1”应写作 none、all 或 l、t、r、b 的组合").arg(token.value));
        }
    }
    return sides;
}

// Compares the value with each option without regard to case and returns the first match. The loop
// finishes only when nothing matched, and by then it has gathered every option for the message.
template <typename T>
T choice(const Token &token, std::initializer_list<std::pair<const char *, T>> options)
{
    QStringList words;
    for (const auto &[word, value] : options) {
        if (token.value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return value;
        words.append(QLatin1String(word));
    }
    failWith(QStringLiteral("属性“%1”的值应是 %2 之一").arg(token.key, words.join(u'、')));
}

class Parser
{
public:
    ReportTemplate run(const QString &text);
    int line() const { return m_line; }

private:
    void parseLine(const QList<Token> &tokens);
    void parsePage(const QList<Token> &tokens);
    void parseDefaults(const QList<Token> &tokens);
    void parseColumns(const QList<Token> &tokens);
    void parseStyle(const QList<Token> &tokens);
    void parseBand(const QList<Token> &tokens);
    void parseRow(const QList<Token> &tokens);
    void parseCell(const QList<Token> &tokens);
    // Applies one style attribute; false when `token` is not one.
    bool styleAttribute(const Token &token, StyleSpec *spec, bool allowStyleName);
    void closeBand();
    void checkBandOrder();
    QStringList takeComments() { return std::exchange(m_comments, {}); }

    // All parser state lives in one object per run, and failWith leaves it half built; read
    // discards it.
    ReportTemplate m_template;
    QStringList m_comments; // read since the last statement
    int m_line = 0;
    bool m_sawHeader = false;
    int m_version = 0;
    bool m_sawEnd = false;
    // Both point into lists of m_template. Each is set right after its list is appended to and is
    // cleared by closeBand, so a band append never leaves either of them behind.
    Band *m_band = nullptr;
    TemplateRow *m_row = nullptr;
    // Lets closeBand report a grid conflict at the line of the cell at its slot.
    QHash<QPair<int, int>, int> m_cellLines; // (row, column) of the current band -> line
    // Holds only the rows below a cell's first row. Later rows use it to step past or refuse the
    // slots a rowspan covers.
    QSet<QPair<int, int>> m_spanned;         // slots of the current band under a row span
    // Parallel to m_template.bands, so checkBandOrder can name the line where each band starts.
    QList<int> m_bandLines;
};

// Comments are collected as they appear and taken by the next statement that keeps them. Those
// before the header belong to the template, and those after the last statement become its closing
// comments.
ReportTemplate Parser::run(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        ++m_line;
        if (raw.size() > MaxLineLength)
            failWith(QStringLiteral("这一行太长（超过 %1 个字符）").arg(MaxLineLength));
        const QString line = raw.trimmed();
        // A comment keeps its text trimmed, with its '#'.
        if (line.startsWith(u'#'))
            m_comments.append(line);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<Token> tokens = tokenize(line);
        // Only blank and comment lines may follow the end mark, and they become the closing
        // comments.
        if (m_sawEnd)
            failWith(QStringLiteral("结束标记“%1”之后不能再有内容").arg(QLatin1String(EndMark)));
        if (!m_sawHeader) {
            // The line is trimmed and not empty, so tokenize returns at least one token.
            if (tokens.first().key != QLatin1String(FileMagic))
                failWith(QStringLiteral("不是报表模板文件（第一行应为“%1 %2”）")
                             .arg(QLatin1String(FileMagic))
                             .arg(MarkedVersion));
            // The version must be exactly one bare second token. Anything else, such as
            // "version=2" or a third token, gives 0 and fails the range check below.
            m_version = tokens.size() == 2 && !tokens.at(1).hasValue ? tokens.at(1).key.toInt() : 0;
            if (m_version < OldestVersion || m_version > MarkedVersion)
                failWith(QStringLiteral("不支持的模板版本，本程序读取版本 %1 到 %2")
                             .arg(OldestVersion)
                             .arg(MarkedVersion));
            m_sawHeader = true;
            m_template.comments = takeComments();
            continue;
        }
        // The end mark counts only when it stands alone and bare. "end=1" or "end x" goes on to
        // parseLine and fails there.
        if (tokens.size() == 1 && tokens.first().key == QLatin1String(EndMark) &&
            !tokens.first().hasValue) {
            m_sawEnd = true;
            continue;
        }
        parseLine(tokens);
    }
    // A file with only blank or comment lines ends here, reported without a line.
    if (!m_sawHeader) {
        m_line = 0;
        failWith(QStringLiteral("文件是空的"));
    }
    // Closing the last band here checks its grid like every earlier band's.
    closeBand();
    m_template.closingComments = takeComments();
    // Errors about the whole file carry no line; checkBandOrder sets each band's line itself and
    // then resets it.
    m_line = 0;
    checkBandOrder();
    // The designer ends every file with the mark: a file cut short at a line's end would
    // otherwise read as a whole template that lost its last bands.
    if (!m_sawEnd && m_version >= MarkedVersion)
        failWith(QStringLiteral("文件不完整（缺少最后一行“%1”），可能在复制或保存时被截断")
                     .arg(QLatin1String(EndMark)));
    return m_template;
}

// Keywords match in any letter case, but attribute keys match only as written. page, defaults and
// columns keep no comments of their own, so the comments before them go to the template.
void Parser::parseLine(const QList<Token> &tokens)
{
    const Token &head = tokens.first();
    if (head.hasValue)
        failWith(QStringLiteral("每行应以关键字开头"));
    const QString keyword = head.key.toLower();
    if (keyword == QLatin1String("page") || keyword == QLatin1String("defaults") ||
        keyword == QLatin1String("columns"))
        m_template.comments += takeComments();
    if (keyword == QLatin1String("page"))
        parsePage(tokens);
    else if (keyword == QLatin1String("defaults"))
        parseDefaults(tokens);
    else if (keyword == QLatin1String("columns"))
        parseColumns(tokens);
    else if (keyword == QLatin1String("style"))
        parseStyle(tokens);
    else if (keyword == QLatin1String("band"))
        parseBand(tokens);
    else if (keyword == QLatin1String("row"))
        parseRow(tokens);
    else if (keyword == QLatin1String("cell"))
        parseCell(tokens);
    else
        failWith(QStringLiteral("未知的关键字“%1”").arg(head.key));
}

// size takes a known paper name, stored in the spelling paperNames gives it, or width x height in
// millimetres, each 20 to 2000. For example, "210x297" or "210X297" gives a custom size and clears
// the paper name. margins needs exactly four comma-separated numbers from 0 to 100. A repeated
// attribute or page line overwrites the earlier one.
void Parser::parsePage(const QList<Token> &tokens)
{
    PageSetup &page = m_template.page;
    for (const Token &token : tokens.mid(1)) {
        if (token.key == QLatin1String("size")) {
            if (auto named = PageSetup::paperSize(token.value)) {
                for (const QString &name : PageSetup::paperNames()) {
                    if (name.compare(token.value, Qt::CaseInsensitive) == 0)
                        page.paper = name;
                }
                page.size = *named;
                continue;
            }
            const QStringList parts = token.value.toLower().split(u'x');
            bool okW = false;
            bool okH = false;
            const double w = parts.value(0).toDouble(&okW);
            const double h = parts.value(1).toDouble(&okH);
            if (parts.size() != 2 || !okW || !okH || w < 20 || h < 20 || w > 2000 || h > 2000)
                failWith(QStringLiteral("纸张“%1”应是 %2 之一，或写作 宽x高（毫米）")
                             .arg(token.value, PageSetup::paperNames().join(u'、')));
            page.paper.clear();
            page.size = QSizeF(w, h);
        } else if (token.key == QLatin1String("orientation")) {
            page.orientation =
                choice<QPageLayout::Orientation>(token, {{"portrait", QPageLayout::Portrait},
                                                         {"landscape", QPageLayout::Landscape}});
        } else if (token.key == QLatin1String("margins")) {
            const QStringList parts = token.value.split(u',');
            QList<double> values;
            for (const QString &part : parts) {
                bool ok = false;
                const double v = part.toDouble(&ok);
                if (!ok || v < 0 || v > 100)
                    failWith(QStringLiteral("页边距应写作 左,上,右,下（毫米）"));
                values.append(v);
            }
            if (values.size() != 4)
                failWith(QStringLiteral("页边距应写作 左,上,右,下（毫米）"));
            page.margins = QMarginsF(values[0], values[1], values[2], values[3]);
        } else {
            failWith(QStringLiteral("未知的属性“%1”").arg(token.key));
        }
    }
}

// Only style attributes are allowed here, and style= is not one of them since allowStyleName is
// false. A bare token also counts as unknown.
void Parser::parseDefaults(const QList<Token> &tokens)
{
    for (const Token &token : tokens.mid(1)) {
        if (!styleAttribute(token, &m_template.defaults, false))
            failWith(QStringLiteral("未知的属性“%1”").arg(token.key));
    }
}

// Cells are checked against the column count, so widths must come before any band. A second
// columns line before the bands replaces the first. Each width is a bare number above 0 and at
// most 1000.
void Parser::parseColumns(const QList<Token> &tokens)
{
    if (!m_template.bands.isEmpty())
        failWith(QStringLiteral("列宽必须写在所有栏目之前"));
    m_template.columns.clear();
    for (const Token &token : tokens.mid(1)) {
        bool ok = false;
        const double width = token.key.toDouble(&ok);
        if (token.hasValue || !ok || width <= 0 || width > 1000)
            failWith(QStringLiteral("列宽“%1”应是 0 到 1000 之间的毫米数").arg(token.key));
        m_template.columns.append(width);
        if (m_template.columns.size() > MaxColumns)
            failWith(QStringLiteral("列数不能超过 %1").arg(MaxColumns));
    }
    if (m_template.columns.isEmpty())
        failWith(QStringLiteral("至少要有一列"));
}

// A style must be defined before the row or cell that names it, and a name may be defined only
// once.
void Parser::parseStyle(const QList<Token> &tokens)
{
    NamedStyle style;
    style.comments = takeComments();
    for (const Token &token : tokens.mid(1)) {
        if (token.key == QLatin1String("name"))
            style.name = token.value;
        else if (!styleAttribute(token, &style.spec, false))
            failWith(QStringLiteral("未知的属性“%1”").arg(token.key));
    }
    if (style.name.isEmpty())
        failWith(QStringLiteral("样式缺少名称（name=）"));
    if (m_template.namedStyle(style.name))
        failWith(QStringLiteral("样式“%1”重复定义").arg(style.name));
    if (m_template.styles.size() >= MaxStyles)
        failWith(QStringLiteral("样式不能超过 %1 个").arg(MaxStyles));
    m_template.styles.append(style);
}

// The kind is checked before closeBand, so an unknown kind is reported at this line instead of as
// a conflict in the previous band. Only a detail band takes data= and group=, and data= is
// required.
void Parser::parseBand(const QList<Token> &tokens)
{
    if (m_template.columns.isEmpty())
        failWith(QStringLiteral("栏目之前必须先写列宽（columns）"));
    if (tokens.size() < 2 || tokens.at(1).hasValue)
        failWith(QStringLiteral("栏目缺少类型"));
    const auto kind = bandkind::fromKeyword(tokens.at(1).key);
    if (!kind)
        failWith(QStringLiteral("未知的栏目类型“%1”").arg(tokens.at(1).key));
    closeBand();
    if (m_template.bands.size() >= MaxBands)
        failWith(QStringLiteral("栏目不能超过 %1 个").arg(MaxBands));
    Band band;
    band.kind = *kind;
    band.comments = takeComments();
    band.line.number = m_line;
    for (const Token &token : tokens.mid(2)) {
        if (token.key == QLatin1String("data") && band.kind == BandKind::Detail)
            band.dataSet = token.value;
        else if (token.key == QLatin1String("group") && band.kind == BandKind::Detail)
            band.groupField = token.value;
        else
            failWith(
                QStringLiteral("%1栏目没有属性“%2”").arg(bandkind::caption(band.kind), token.key));
    }
    if (band.kind == BandKind::Detail && band.dataSet.isEmpty())
        failWith(QStringLiteral("明细栏目必须指定数据集（data=）"));
    m_template.bands.append(band);
    m_bandLines.append(m_line);
    m_band = &m_template.bands.last();
}

// A row joins the latest band. Its height runs from 0.5 to 500, and its style attributes may name
// an earlier style with style=.
void Parser::parseRow(const QList<Token> &tokens)
{
    if (!m_band)
        failWith(QStringLiteral("行必须属于一个栏目（先写 band）"));
    if (m_band->rows.size() >= MaxRowsPerBand)
        failWith(QStringLiteral("一个栏目不能超过 %1 行").arg(MaxRowsPerBand));
    TemplateRow row;
    row.comments = takeComments();
    for (const Token &token : tokens.mid(1)) {
        if (token.key == QLatin1String("height"))
            row.height = number(token, 0.5, 500);
        else if (token.key == QLatin1String("fixed"))
            row.fixedHeight = flag(token);
        else if (!styleAttribute(token, &row.style, true))
            failWith(QStringLiteral("未知的属性“%1”").arg(token.key));
    }
    m_band->rows.append(row);
    m_row = &m_band->rows.last();
}

// col is 1-based in the file and stored 0-based. rowspan is capped so the span cannot run past
// MaxRowsPerBand rows counted from this row. For example, on row index 3 a cell may span at most
// 497 rows.
void Parser::parseCell(const QList<Token> &tokens)
{
    if (!m_row)
        failWith(QStringLiteral("单元格必须属于一行（先写 row）"));
    const int rowIndex = int(m_band->rows.size()) - 1;
    const int columnCount = int(m_template.columns.size());
    TemplateCell cell;
    cell.column = -1;
    cell.comments = takeComments();
    cell.line.number = m_line;
    for (const Token &token : tokens.mid(1)) {
        if (token.key == QLatin1String("col"))
            cell.column = integer(token, 1, columnCount) - 1;
        else if (token.key == QLatin1String("colspan"))
            cell.colSpan = integer(token, 1, columnCount);
        else if (token.key == QLatin1String("rowspan"))
            cell.rowSpan = integer(token, 1, MaxRowsPerBand - rowIndex);
        else if (token.key == QLatin1String("text"))
            cell.text = token.value;
        else if (token.key == QLatin1String("repeat"))
            cell.repeat = token.value;
        else if (!styleAttribute(token, &cell.style, true))
            failWith(QStringLiteral("未知的属性“%1”").arg(token.key));
    }
    if (cell.column < 0) {
        // Without col= a cell follows the previous one, past slots merged from above.
        cell.column =
            m_row->cells.isEmpty() ? 0 : m_row->cells.last().column + m_row->cells.last().colSpan;
        while (m_spanned.contains({rowIndex, cell.column}))
            ++cell.column;
        if (cell.column >= columnCount)
            failWith(QStringLiteral("这一行的单元格已超过 %1 列").arg(columnCount));
    }
    if (m_row->cellAt(cell.column))
        failWith(QStringLiteral("第 %1 列已有单元格").arg(cell.column + 1));
    QString textError;
    if (!celltext::parse(cell.text, &textError))
        failWith(QStringLiteral("单元格文字有误：%1").arg(textError));
    // Each slot is covered once at most, which also bounds what is remembered here.
    if (cell.column + cell.colSpan > columnCount)
        failWith(QStringLiteral("单元格超出了列的范围"));
    // Checking this row too catches a cell placed onto a slot covered from above. Only the rows
    // below are marked, because this row's slots belong to the cell itself.
    for (int r = rowIndex; r < rowIndex + cell.rowSpan; ++r) {
        for (int c = cell.column; c < cell.column + cell.colSpan; ++c) {
            if (m_spanned.contains({r, c}))
                failWith(QStringLiteral("单元格与其他合并单元格重叠"));
            if (r > rowIndex)
                m_spanned.insert({r, c});
        }
    }
    m_cellLines.insert({rowIndex, cell.column}, m_line);
    m_row->ensureCell(cell.column) = cell;
}

// A bare token is never a style attribute. Unknown keys return false so the caller reports them,
// and style= where it is not allowed falls through to the same false. fill=none stores an invalid
// QColor, meaning no fill. format is checked by ValueFormat::parse but stored as written.
bool Parser::styleAttribute(const Token &token, StyleSpec *spec, bool allowStyleName)
{
    const QString &key = token.key;
    if (!token.hasValue)
        return false;
    if (key == QLatin1String("style") && allowStyleName) {
        if (!m_template.namedStyle(token.value))
            failWith(QStringLiteral("样式“%1”没有定义（样式要先定义后使用）").arg(token.value));
        spec->styleName = token.value;
    } else if (key == QLatin1String("font")) {
        if (token.value.trimmed().isEmpty())
            failWith(QStringLiteral("字体名称不能为空"));
        spec->font = token.value;
    } else if (key == QLatin1String("size")) {
        spec->size = number(token, 1, 200);
    } else if (key == QLatin1String("bold")) {
        spec->bold = flag(token);
    } else if (key == QLatin1String("italic")) {
        spec->italic = flag(token);
    } else if (key == QLatin1String("underline")) {
        spec->underline = flag(token);
    } else if (key == QLatin1String("wrap")) {
        spec->wrap = flag(token);
    } else if (key == QLatin1String("shrink")) {
        spec->shrink = flag(token);
    } else if (key == QLatin1String("align")) {
        spec->align = choice<Qt::Alignment>(
            token,
            {{"left", Qt::AlignLeft}, {"center", Qt::AlignHCenter}, {"right", Qt::AlignRight}});
    } else if (key == QLatin1String("valign")) {
        spec->valign = choice<Qt::Alignment>(
            token,
            {{"top", Qt::AlignTop}, {"middle", Qt::AlignVCenter}, {"bottom", Qt::AlignBottom}});
    } else if (key == QLatin1String("border")) {
        spec->borders = borders(token);
    } else if (key == QLatin1String("borderwidth")) {
        spec->borderWidth = number(token, 0.05, 5);
    } else if (key == QLatin1String("color")) {
        spec->color = color(token);
    } else if (key == QLatin1String("fill")) {
        spec->fill = token.value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0
                         ? QColor()
                         : color(token);
    } else if (key == QLatin1String("format")) {
        QString formatError;
        if (!ValueFormat::parse(token.value, &formatError))
            failWith(formatError);
        spec->format = token.value;
    } else {
        return false;
    }
    return true;
}

// Builds the finished band's grid and fails on its first conflict. The line becomes that of the
// cell at the conflict's slot when one was recorded; otherwise it stays the current line, which is
// the next band's line when called from parseBand. The per-band state is always cleared.
void Parser::closeBand()
{
    if (m_band) {
        const BandGrid grid(*m_band, int(m_template.columns.size()));
        if (!grid.conflicts().isEmpty()) {
            const BandGrid::Conflict conflict = grid.conflicts().first();
            m_line = m_cellLines.value({conflict.row, conflict.column}, m_line);
            failWith(conflict.message);
        }
    }
    m_band = nullptr;
    m_row = nullptr;
    m_cellLines.clear();
    m_spanned.clear();
}

// Title, page header, page footer and summary bands may each appear once. A group header must be
// followed directly by a detail band, and a group footer must come directly after one. Each
// failure carries the line where the band at fault starts.
void Parser::checkBandOrder()
{
    const QList<Band> &bands = m_template.bands;
    QHash<BandKind, int> seen;
    for (int i = 0; i < bands.size(); ++i) {
        const BandKind kind = bands.at(i).kind;
        m_line = m_bandLines.at(i);
        const bool single = kind == BandKind::Title || kind == BandKind::PageHeader ||
                            kind == BandKind::PageFooter || kind == BandKind::Summary;
        if (single && seen.contains(kind))
            failWith(QStringLiteral("%1栏目只能有一个").arg(bandkind::caption(kind)));
        seen.insert(kind, i);
        if (kind == BandKind::GroupHeader &&
            (i + 1 >= bands.size() || bands.at(i + 1).kind != BandKind::Detail))
            failWith(QStringLiteral("分组头栏目后面必须紧跟明细栏目"));
        if (kind == BandKind::GroupFooter && (i == 0 || bands.at(i - 1).kind != BandKind::Detail))
            failWith(QStringLiteral("分组尾栏目必须紧跟在明细栏目后面"));
    }
    m_line = 0;
}

} // namespace

QString TemplateError::describe() const
{
    if (line <= 0)
        return message;
    return QStringLiteral("第 %1 行：%2").arg(line).arg(message);
}

namespace
{

// Compared with the byte count before any decoding; readFile calls it before reading, so an
// oversized file is never loaded.
bool tooLarge(qint64 bytes, TemplateError *error)
{
    if (bytes <= MaxFileBytes)
        return false;
    if (error)
        *error = {0,
                  QStringLiteral("文件太大（超过 %1 KB），不是报表模板").arg(MaxFileBytes / 1024)};
    return true;
}

} // namespace

namespace templatereader
{

// Any invalid UTF-8 refuses the whole file. A leading byte-order mark would keep the magic word
// from matching, so it is removed. CRLF is turned into LF, the only separator run splits on.
std::optional<ReportTemplate> read(const QByteArray &utf8, TemplateError *error)
{
    if (tooLarge(utf8.size(), error))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        if (error)
            *error = {0, QStringLiteral("文件不是 UTF-8 编码的文本")};
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Parser parser;
    try {
        return parser.run(text);
    } catch (const ParseFailure &failure) {
        if (error)
            *error = {parser.line(), failure.message};
        return std::nullopt;
    }
}

// An open failure is reported with Qt's error string and no line. The size is checked before
// readAll reads the contents.
std::optional<ReportTemplate> readFile(const QString &path, TemplateError *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = {0, QStringLiteral("无法打开文件：%1").arg(file.errorString())};
        return std::nullopt;
    }
    if (tooLarge(file.size(), error))
        return std::nullopt;
    return read(file.readAll(), error);
}

} // namespace templatereader
