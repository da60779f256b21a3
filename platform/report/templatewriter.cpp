/*
 * Turns a ReportTemplate into its line-based text and saves it. write emits the version line,
 * page, defaults, column widths and named styles, then each band with its rows and
 * two-space-indented cells, and ends with "end". Comments kept on the template and on each element
 * are written above the line they belong to. The helpers turn values into words, and the style
 * helpers write only the options a spec sets. writeFile keeps a ".bak" copy and then replaces the
 * file through QSaveFile.
 */
#include "templatewriter.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringList>

namespace
{

// Millimetres and points exactly as typed: the shortest text that reads back as the value.
QString number(double value)
{
    // Example: 25.4 prints as "25.4" and 210.0 as "210".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString quoted(const QString &value)
{
    // Quote and backslash get a backslash, and a newline becomes the two characters \n, so line
    // breaks in cell text do not split the line.
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        if (c == u'\n') {
            out += QLatin1String("\\n");
            continue;
        }
        out += c;
    }
    return out + u'"';
}

QString word(const QString &value)
{
    // A value is written bare unless it holds whitespace, a quote, a backslash or "=", which would
    // split it or read as a key: "Sum Total" becomes "\"Sum Total\"".
    for (const QChar c : value) {
        if (c.isSpace() || c == u'"' || c == u'\\' || c == u'=')
            return quoted(value);
    }
    // An empty value is written as "" so the key still has a value after "=".
    return value.isEmpty() ? quoted(value) : value;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString bordersText(int sides)
{
    if (sides == 0)
        return QStringLiteral("none");
    if (sides == BorderAll)
        return QStringLiteral("all");
    // Other side sets are letters in the fixed order l, t, r, b: left plus bottom gives "lb".
    QString out;
    if (sides & BorderLeft)
        out += u'l';
    if (sides & BorderTop)
        out += u't';
    if (sides & BorderRight)
        out += u'r';
    if (sides & BorderBottom)
        out += u'b';
    return out;
}

QString alignText(Qt::Alignment align)
{
    // The first matching flag wins, horizontal centre first; align and valign both use this
    // mapping, and a value with none of the tested flags, such as AlignLeft, prints "left".
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    if (align & Qt::AlignTop)
        return QStringLiteral("top");
    if (align & Qt::AlignBottom)
        return QStringLiteral("bottom");
    if (align & Qt::AlignVCenter)
        return QStringLiteral("middle");
    return QStringLiteral("left");
}

QStringList styleWords(const StyleSpec &spec)
{
    // Only options the spec sets are written, in a fixed order; a flag set to false is written as
    // "no", not left out.
    QStringList words;
    if (!spec.styleName.isEmpty())
        words << QStringLiteral("style=") + word(spec.styleName);
    if (spec.font)
        words << QStringLiteral("font=") + quoted(*spec.font);
    if (spec.size)
        words << QStringLiteral("size=") + number(*spec.size);
    if (spec.bold)
        words << QStringLiteral("bold=") + yesNo(*spec.bold);
    if (spec.italic)
        words << QStringLiteral("italic=") + yesNo(*spec.italic);
    if (spec.underline)
        words << QStringLiteral("underline=") + yesNo(*spec.underline);
    if (spec.wrap)
        words << QStringLiteral("wrap=") + yesNo(*spec.wrap);
    if (spec.shrink)
        words << QStringLiteral("shrink=") + yesNo(*spec.shrink);
    if (spec.align)
        words << QStringLiteral("align=") + alignText(*spec.align);
    if (spec.valign)
        words << QStringLiteral("valign=") + alignText(*spec.valign);
    if (spec.borders)
        words << QStringLiteral("border=") + bordersText(*spec.borders);
    if (spec.borderWidth)
        words << QStringLiteral("borderwidth=") + number(*spec.borderWidth);
    // HexRgb gives "#rrggbb", so any alpha in the colour is not written.
    if (spec.color)
        words << QStringLiteral("color=") + spec.color->name(QColor::HexRgb);
    if (spec.fill)
        words << QStringLiteral("fill=") + (spec.fill->isValid() ? spec.fill->name(QColor::HexRgb)
                                                                 : QStringLiteral("none"));
    if (spec.format)
        words << QStringLiteral("format=") + quoted(*spec.format);
    return words;
}

QString line(const QString &keyword, const QStringList &words)
{
    // With no words the line is the keyword alone, such as "columns" for a template with no
    // widths.
    return words.isEmpty() ? keyword : keyword + u' ' + words.join(u' ');
}

} // namespace

namespace templatewriter
{

QByteArray write(const ReportTemplate &report)
{
    // Comments kept from the read file come first, above the version line.
    QStringList lines = report.comments;
    lines << QStringLiteral("qintra-report 2");
    const PageSetup &page = report.page;
    const QMarginsF &m = page.margins;
    lines << line(
        QStringLiteral("page"),
        {QStringLiteral("size=") +
             (page.paper.isEmpty() ? number(page.size.width()) + u'x' + number(page.size.height())
                                   : page.paper),
         QStringLiteral("orientation=") + (page.orientation == QPageLayout::Landscape
                                               ? QStringLiteral("landscape")
                                               : QStringLiteral("portrait")),
         QStringLiteral("margins=%1,%2,%3,%4")
             .arg(number(m.left()), number(m.top()), number(m.right()), number(m.bottom()))});
    if (!report.defaults.isEmpty())
        lines << line(QStringLiteral("defaults"), styleWords(report.defaults));
    QStringList widths;
    for (double width : report.columns)
        widths << number(width);
    lines << line(QStringLiteral("columns"), widths);
    for (const NamedStyle &style : report.styles)
        lines << style.comments
              << line(QStringLiteral("style"),
                      QStringList{QStringLiteral("name=") + word(style.name)} +
                          styleWords(style.spec));
    for (const Band &band : report.bands) {
        lines << QString();
        QStringList bandWords{bandkind::keyword(band.kind)};
        if (band.kind == BandKind::Detail) {
            // A detail band always names its data set, as "" when empty; group is written only
            // when set.
            bandWords << QStringLiteral("data=") + word(band.dataSet);
            if (!band.groupField.isEmpty())
                bandWords << QStringLiteral("group=") + word(band.groupField);
        }
        lines << band.comments << line(QStringLiteral("band"), bandWords);
        for (const TemplateRow &row : band.rows) {
            // Height is always written; fixed=yes only for a fixed row.
            QStringList rowWords{QStringLiteral("height=") + number(row.height)};
            if (row.fixedHeight)
                rowWords << QStringLiteral("fixed=yes");
            lines << row.comments << line(QStringLiteral("row"), rowWords + styleWords(row.style));
            for (const TemplateCell &cell : row.cells) {
                // Columns are stored from 0 and written from 1, so column 0 is "col=1"; spans of 1
                // are left out.
                QStringList words{QStringLiteral("col=%1").arg(cell.column + 1)};
                if (cell.colSpan > 1)
                    words << QStringLiteral("colspan=%1").arg(cell.colSpan);
                if (cell.rowSpan > 1)
                    words << QStringLiteral("rowspan=%1").arg(cell.rowSpan);
                if (!cell.text.isEmpty())
                    words << QStringLiteral("text=") + quoted(cell.text);
                if (!cell.repeat.isEmpty())
                    words << QStringLiteral("repeat=") + word(cell.repeat);
                for (const QString &comment : cell.comments)
                    lines << QStringLiteral("  ") + comment;
                lines << QStringLiteral("  ") +
                             line(QStringLiteral("cell"), words + styleWords(cell.style));
            }
        }
    }
    lines << report.closingComments << QStringLiteral("end");
    // The text ends with a newline after "end" and is encoded as UTF-8.
    return (lines.join(u'\n') + u'\n').toUtf8();
}

bool writeFile(const ReportTemplate &report, const QString &path, QString *error)
{
    const QString backup = path + QStringLiteral(".bak");
    if (QFile::exists(path)) {
        // QFile::copy does not overwrite, so the old backup is removed first.
        QFile::remove(backup);
        // If no backup can be made the save stops before the template file is touched.
        if (!QFile::copy(path, backup)) {
            if (error)
                *error = QStringLiteral("无法保留原模板的备份 %1").arg(backup);
            return false;
        }
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
    // at any of the three steps leaves the existing file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(write(report)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace templatewriter
