#include "reportoutput.h"

#include "reportvalue.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// Paper codes of the spreadsheet's page setup.
int paperCode(const QString &paper)
{
    const std::pair<const char *, int> codes[] = {{"A3", 8},  {"A4", 9},     {"A5", 11},
                                                  {"B5", 13}, {"Letter", 1}, {"Legal", 5}};
    for (const auto &[name, code] : codes) {
        if (paper == QLatin1String(name))
            return code;
    }
    return 0;
}

// A spreadsheet number format takes only a few characters as literal text unquoted; the
// rest of a prefix or suffix ("元", "¥") goes into quotes. `plain` lists the characters
// that are either the format's own or may stand unquoted.
QString quoteLiterals(const QString &pattern, const QString &plain)
{
    QString out;
    bool quoting = false;
    for (const QChar c : pattern) {
        const bool literal = !plain.contains(c);
        if (literal != quoting) {
            out += u'"';
            quoting = literal;
        }
        out += c;
    }
    if (quoting)
        out += u'"';
    return out;
}

// A number's cell format keeps only the optional places its value fills: the spreadsheet would
// show "1,200." for "#,##0.####" where the printout shows "1,200", and a figure of every place
// its column holds ("#,##0.########") reads in the sheet as it reads on paper.
QString spreadsheetNumberFormat(const QString &pattern, const Decimal &value)
{
    const int places = value.normalized().scale();
    static const QRegularExpression decimals(QStringLiteral("\\.([0#]+)"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &m : decimals.globalMatch(pattern)) {
        const QString digits = m.captured(1);
        const qsizetype kept =
            std::min(digits.size(), std::max<qsizetype>(digits.lastIndexOf(u'0') + 1, places));
        out += pattern.mid(from, m.capturedStart() - from);
        if (kept > 0)
            out += u'.' + digits.left(kept);
        from = m.capturedEnd();
    }
    out += pattern.mid(from);
    return quoteLiterals(out, QStringLiteral("0#,.%;$-+/():! "));
}

// Our date patterns in the spreadsheet's letters: months are "m" there as minutes are, and
// the spreadsheet tells them apart by the hours or seconds beside them.
QString spreadsheetDateFormat(const QString &pattern)
{
    QString letters = pattern;
    letters.replace(u'M', u'm').replace(u'H', u'h');
    letters.replace(QLatin1String("AP"), QLatin1String("AM/PM"), Qt::CaseInsensitive);
    return quoteLiterals(letters, QStringLiteral("ymdhsAMP/-:. "));
}

// A date the data gave as text ("2024/03/01"), with the pattern it is written in; an
// invalid date for any other text.
std::pair<QDate, QString> dateText(const QString &text)
{
    static const QStringList patterns{
        QStringLiteral("yyyy-MM-dd"),   QStringLiteral("yyyy/MM/dd"),    QStringLiteral("yyyy/M/d"),
        QStringLiteral("yyyy-M-d"),     QStringLiteral("yyyy.MM.dd"),    QStringLiteral("yyyy.M.d"),
        QStringLiteral("yyyy年M月d日"), QStringLiteral("yyyy年MM月dd日")};
    if (text.size() < 8 || text.size() > 11 || !text.front().isDigit())
        return {};
    for (const QString &pattern : patterns) {
        const QDate day = QDate::fromString(text, pattern);
        if (day.isValid() && day.toString(pattern) == text)
            return {day, pattern};
    }
    return {};
}

lxw_datetime spreadsheetDate(const QDateTime &at)
{
    const QDate day = at.date();
    const QTime time = at.time();
    return {day.year(),  day.month(),   day.day(),
            time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
}

// The spreadsheet library writes a number with sixteen digits, so that -79.68, which no double
// holds exactly, would read -79.68000000000001 in the sheet. Each number cell's value is
// written again as the decimal itself, by its cell name ("B7").
using ExactNumbers = QHash<QByteArray, QByteArray>;

// The sheet's XML with the value of every cell named in `exact` replaced by its decimal.
QByteArray withExactNumbers(const QByteArray &sheet, const ExactNumbers &exact)
{
    static const QRegularExpression number(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"[^>]*><v>"));
    QByteArray out;
    out.reserve(sheet.size());
    qsizetype from = 0;
    const QString text = QString::fromLatin1(sheet); // the offsets stay those of the bytes
    for (const QRegularExpressionMatch &m : number.globalMatch(text)) {
        const auto value = exact.constFind(m.captured(1).toLatin1());
        const qsizetype end = sheet.indexOf("</v>", m.capturedEnd());
        if (value == exact.cend() || end < 0)
            continue;
        out += sheet.mid(from, m.capturedEnd() - from);
        out += *value;
        from = end;
    }
    out += sheet.mid(from);
    return out;
}

// Rewrites the first sheet of the closed workbook at `path` with `exact`; false, with the
// reason, where the file cannot be read or written.
bool writeExactNumbers(const QString &path, const ExactNumbers &exact, QString *error)
{
    if (exact.isEmpty())
        return true;
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &code);
    if (!zip) {
        if (error)
            *error = QStringLiteral("无法打开文件 %1").arg(path);
        return false;
    }
    const char *const name = "xl/worksheets/sheet1.xml";
    zip_stat_t stat;
    zip_file_t *in = zip_stat(zip, name, 0, &stat) == 0 ? zip_fopen(zip, name, 0) : nullptr;
    QByteArray sheet(in ? qsizetype(stat.size) : 0, Qt::Uninitialized);
    const bool read =
        in && zip_fread(in, sheet.data(), zip_uint64_t(sheet.size())) == zip_int64_t(sheet.size());
    if (in)
        zip_fclose(in);
    if (read) {
        // The buffer is the zip's own until it is closed.
        const QByteArray exactSheet = withExactNumbers(sheet, exact);
        void *copy = malloc(size_t(exactSheet.size()));
        memcpy(copy, exactSheet.constData(), size_t(exactSheet.size()));
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(exactSheet.size()), 1);
        if (source && zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) >= 0 && zip_close(zip) == 0)
            return true;
        if (source)
            zip_source_free(source);
        else
            free(copy);
    }
    if (error)
        *error = QStringLiteral("无法写入文件 %1：%2")
                     .arg(path, QString::fromLocal8Bit(zip_strerror(zip)));
    zip_discard(zip);
    return false;
}

lxw_color_t rgb(const QColor &color)
{
    return lxw_color_t(color.rgb() & 0xFFFFFF);
}

class SheetWriter
{
public:
    SheetWriter(const PreparedReport &report, lxw_workbook *book)
        : m_report(report), m_book(book), m_sheet(workbook_add_worksheet(book, "报表"))
    {
    }

    // The decimals of the number cells written.
    const ExactNumbers &exactNumbers() const { return m_exact; }

    void write()
    {
        setUpPage();
        int row = 0;
        for (int p = 0; p < m_report.pageCount(); ++p) {
            for (const PreparedRow &prepared : m_report.pages.at(p).rows) {
                if (prepared.band == BandKind::PageFooter ||
                    (prepared.band == BandKind::PageHeader && p > 0))
                    continue;
                worksheet_set_row(m_sheet, lxw_row_t(row), prepared.height * 72 / 25.4, nullptr);
                for (const PreparedCell &cell : prepared.cells)
                    writeCell(row, cell);
                ++row;
            }
        }
    }

private:
    void setUpPage()
    {
        const PageSetup &page = m_report.page;
        for (int c = 0; c < m_report.columns.size(); ++c) {
            // Column widths count characters of the sheet's default font, about 1.85 mm.
            const double width = m_report.columns.at(c) / 1.85;
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        }
        if (const int code = paperCode(page.paper))
            worksheet_set_paper(m_sheet, uint8_t(code));
        if (page.orientation == QPageLayout::Landscape)
            worksheet_set_landscape(m_sheet);
        const double inch = 25.4;
        worksheet_set_margins(m_sheet, page.margins.left() / inch, page.margins.right() / inch,
                              page.margins.top() / inch, page.margins.bottom() / inch);
    }

    void writeCell(int row, const PreparedCell &cell)
    {
        const bool isNumber = cell.number.isValid();
        const auto [textDay, textPattern] = dateText(cell.text);
        const QDateTime day = cell.date.isValid() ? cell.date : textDay.startOfDay();
        const bool isDate = !isNumber && day.isValid();
        const QString numberFormat =
            isNumber
                ? spreadsheetNumberFormat(cell.numberFormat, *reportvalue::toDecimal(cell.number))
            : isDate ? spreadsheetDateFormat(cell.date.isValid() ? cell.numberFormat : textPattern)
                     : QString();
        lxw_format *format = formatFor(cell.style, numberFormat);
        const auto r = lxw_row_t(row);
        const auto c = lxw_col_t(cell.column);
        const QByteArray text = cell.text.toUtf8();
        if (cell.colSpan > 1 || cell.rowSpan > 1)
            worksheet_merge_range(m_sheet, r, c, lxw_row_t(row + cell.rowSpan - 1),
                                  lxw_col_t(cell.column + cell.colSpan - 1), text.constData(),
                                  format);
        if (isNumber) {
            const Decimal value = *reportvalue::toDecimal(cell.number);
            worksheet_write_number(m_sheet, r, c, value.toDouble(), format);
            char name[LXW_MAX_CELL_NAME_LENGTH];
            lxw_rowcol_to_cell(name, r, c);
            m_exact.insert(QByteArray(name), value.normalized().toString().toLatin1());
        } else if (isDate) {
            lxw_datetime at = spreadsheetDate(day);
            worksheet_write_datetime(m_sheet, r, c, &at, format);
        } else if (!text.isEmpty())
            worksheet_write_string(m_sheet, r, c, text.constData(), format);
        else if (cell.colSpan == 1 && cell.rowSpan == 1)
            worksheet_write_blank(m_sheet, r, c, format);
    }

    // `numberFormat` in the spreadsheet's own form.
    lxw_format *formatFor(int styleIndex, const QString &numberFormat)
    {
        const QString key = QString::number(styleIndex) + u'|' + numberFormat;
        if (lxw_format *known = m_formats.value(key))
            return known;
        const CellStyle &style = m_report.styles.at(styleIndex);
        lxw_format *format = workbook_add_format(m_book);
        format_set_font_name(format, style.font.toUtf8().constData());
        format_set_font_size(format, style.size);
        if (style.bold)
            format_set_bold(format);
        if (style.italic)
            format_set_italic(format);
        if (style.underline)
            format_set_underline(format, LXW_UNDERLINE_SINGLE);
        if (style.color != Qt::black)
            format_set_font_color(format, rgb(style.color));
        if (style.fill.isValid())
            format_set_bg_color(format, rgb(style.fill));
        if (style.wrap)
            format_set_text_wrap(format);
        format_set_align(format, style.align & Qt::AlignHCenter ? LXW_ALIGN_CENTER
                                 : style.align & Qt::AlignRight ? LXW_ALIGN_RIGHT
                                                                : LXW_ALIGN_LEFT);
        format_set_align(format, style.align & Qt::AlignTop      ? LXW_ALIGN_VERTICAL_TOP
                                 : style.align & Qt::AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                 : LXW_ALIGN_VERTICAL_CENTER);
        if (style.borders & BorderLeft)
            format_set_left(format, LXW_BORDER_THIN);
        if (style.borders & BorderTop)
            format_set_top(format, LXW_BORDER_THIN);
        if (style.borders & BorderRight)
            format_set_right(format, LXW_BORDER_THIN);
        if (style.borders & BorderBottom)
            format_set_bottom(format, LXW_BORDER_THIN);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        m_formats.insert(key, format);
        return format;
    }

    const PreparedReport &m_report;
    lxw_workbook *m_book;
    lxw_worksheet *m_sheet;
    QHash<QString, lxw_format *> m_formats; // owned by the workbook
    ExactNumbers m_exact;
};

} // namespace

namespace reportoutput
{

bool writeXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book) {
        if (error)
            *error = QStringLiteral("无法创建文件 %1").arg(path);
        return false;
    }
    SheetWriter sheet(report, book);
    sheet.write();
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2")
                         .arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return writeExactNumbers(path, sheet.exactNumbers(), error);
}

} // namespace reportoutput
