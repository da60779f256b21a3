#pragma once

#include "celltext.h"
#include "preparedreport.h"
#include "report.h"
#include "reportdatasource.h"
#include "templatefields.h"

#include <QHash>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

// What a printout drew and what its spreadsheet holds, read back from the files as a person
// opening them would see them, beside the report's own layout that says where each figure
// belongs.
namespace drawnreport
{

// A word drawn on a page of a PDF, its box in millimetres from the paper's top left corner.
struct Word {
    int page = 0;
    QRectF box;
    QString text;
};

// The words of every page of `pdf` with their boxes, as pdftotext places them.
inline QList<Word> pdfWords(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(120000);
    QList<Word> words;
    QXmlStreamReader xml(process.readAllStandardOutput());
    int page = -1;
    const double mm = 25.4 / 72;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            const double left = a.value(QLatin1String("xMin")).toDouble() * mm;
            const double top = a.value(QLatin1String("yMin")).toDouble() * mm;
            const double right = a.value(QLatin1String("xMax")).toDouble() * mm;
            const double bottom = a.value(QLatin1String("yMax")).toDouble() * mm;
            words.append(
                {page, QRectF(QPointF(left, top), QPointF(right, bottom)), xml.readElementText()});
        }
    }
    return words;
}

// What the words drawn with their middle inside `box` on `page` read, in reading order; and
// whether any of them reaches past the box (a figure drawn wider than its cell).
struct Drawn {
    QString text;
    bool spills = false;
};
inline Drawn drawnIn(const QList<Word> &words, int page, const QRectF &box)
{
    QList<const Word *> inside;
    for (const Word &w : words)
        if (w.page == page && box.contains(w.box.center()))
            inside << &w;
    std::sort(inside.begin(), inside.end(), [](const Word *a, const Word *b) {
        return std::abs(a->box.center().y() - b->box.center().y()) > a->box.height() / 2
                   ? a->box.center().y() < b->box.center().y()
                   : a->box.left() < b->box.left();
    });
    Drawn out;
    const QRectF room = box.adjusted(-0.3, -0.3, 0.3, 0.3);
    for (const Word *w : inside) {
        out.text += w->text;
        out.spills = out.spills || !room.contains(w->box);
    }
    return out;
}

// A cell of a spreadsheet as it is stored: its value and the number format of its style.
struct SheetCell {
    QString value;
    bool text = false; // a string, where a figure should be a number
    QString format;
};

inline QByteArray zipped(const QString &archive, const QString &member)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// Every cell of the first sheet of `xlsx`, by row and column from 0.
inline QHash<std::pair<int, int>, SheetCell> sheetCells(const QString &xlsx)
{
    // The built-in number formats a writer may name by number alone.
    QHash<int, QString> formats{{0, QStringLiteral("General")},
                                {1, QStringLiteral("0")},
                                {2, QStringLiteral("0.00")},
                                {3, QStringLiteral("#,##0")},
                                {4, QStringLiteral("#,##0.00")}};
    QList<QString> styles;
    QXmlStreamReader style(zipped(xlsx, QStringLiteral("xl/styles.xml")));
    bool inCellStyles = false;
    while (!style.atEnd()) {
        const QXmlStreamReader::TokenType token = style.readNext();
        if (token == QXmlStreamReader::EndElement && style.name() == QLatin1String("cellXfs"))
            inCellStyles = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = style.attributes();
        if (style.name() == QLatin1String("numFmt"))
            formats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                           a.value(QLatin1String("formatCode")).toString());
        else if (style.name() == QLatin1String("cellXfs"))
            inCellStyles = true;
        else if (inCellStyles && style.name() == QLatin1String("xf"))
            styles << formats.value(a.value(QLatin1String("numFmtId")).toInt(),
                                    QStringLiteral("?"));
    }
    QStringList shared;
    QXmlStreamReader strings(zipped(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement &&
            strings.name() == QLatin1String("si"))
            shared << strings.readElementText(QXmlStreamReader::IncludeChildElements);

    QHash<std::pair<int, int>, SheetCell> cells;
    QXmlStreamReader sheet(zipped(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    static const QRegularExpression reference(QStringLiteral("^([A-Z]+)(\\d+)$"));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement ||
            sheet.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes a = sheet.attributes();
        const QRegularExpressionMatch at = reference.match(a.value(QLatin1String("r")));
        int column = 0;
        for (const QChar c : at.captured(1))
            column = column * 26 + (c.unicode() - u'A' + 1);
        SheetCell cell;
        cell.format = styles.value(a.value(QLatin1String("s")).toInt(), QStringLiteral("General"));
        const QString type = a.value(QLatin1String("t")).toString();
        cell.text = !type.isEmpty() && type != QLatin1String("n");
        while (!(sheet.readNext() == QXmlStreamReader::EndElement &&
                 sheet.name() == QLatin1String("c")) &&
               !sheet.atEnd())
            if (sheet.isStartElement() &&
                (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t")))
                cell.value = sheet.readElementText();
        if (type == QLatin1String("s"))
            cell.value = shared.value(cell.value.toInt());
        cells.insert({at.captured(2).toInt() - 1, column - 1}, cell);
    }
    return cells;
}

// A figure of a printout: a cell of a repeated band that shows one field of its band's data
// set alone, where it lies on its page and in the spreadsheet, and the value behind it.
struct PrintedFigure {
    QString field;
    QString text; // what the layout put into the cell, before drawing
    int page = 0;
    QRectF box;
    int sheetRow = 0;
    int sheetColumn = 0;
    const ReportDataSource *source = nullptr;
    int row = 0;
    QVariant stored;
    // A sum of the summary band: every value it adds, `stored` and `row` left empty.
    bool sum = false;
    QVariantList summed;
};

// The field a template cell shows alone as a figure, empty for any other text (a figure in
// capital numerals stays the template's).
inline QString loneField(const QString &text, const QString &ownDataSet)
{
    const QList<TextPart> parts = celltext::parse(text).value_or(QList<TextPart>());
    if (parts.size() != 1)
        return {};
    const TextPart &p = parts.first();
    if (!p.format.pattern().isEmpty() && !p.format.isNumberPattern())
        return {};
    if (p.kind == TextPart::Kind::Name)
        return p.text;
    if (p.kind != TextPart::Kind::Field)
        return {};
    return p.dataSet.isEmpty() || p.dataSet.compare(ownDataSet, Qt::CaseInsensitive) == 0
               ? p.field
               : QString();
}

// The data set and field a summary cell sums ("合计：[sum(收款.fy)]"), its label aside; an
// empty field for any other text.
inline std::pair<QString, QString> summedField(const QString &text)
{
    const QList<TextPart> parts = celltext::parse(text).value_or(QList<TextPart>());
    std::pair<QString, QString> summed;
    for (const TextPart &p : parts) {
        if (p.kind == TextPart::Kind::Literal)
            continue;
        // A sum in capital numerals stays the template's.
        if (p.kind != TextPart::Kind::Aggregate || p.function != TextPart::Function::Sum ||
            !summed.second.isEmpty() ||
            (!p.format.pattern().isEmpty() && !p.format.isNumberPattern()))
            return {};
        summed = {p.dataSet, p.field};
    }
    return summed;
}

// Every figure of the detail bands of `prepared`, and every sum of its summary band, laid out from
// `shown` (the template as it printed, its repeated columns laid out) and `data`: the rows of each
// detail band follow each other in the data set's order, one prepared row for each of the band's
// rows.
inline QList<PrintedFigure> figures(const ReportTemplate &shown, const ReportData &data,
                                    const PreparedReport &prepared)
{
    struct Slot {
        int band;
        int record;
        int bandRow;
    };
    QList<Slot> order;
    for (int b = 0; b < shown.bands.size(); ++b) {
        const Band &band = shown.bands.at(b);
        const ReportDataSource *source = templatefields::ownDataSet(shown.bands, b, data);
        if (band.kind != BandKind::Detail)
            continue;
        for (int r = 0; source && r < source->rowCount(); ++r)
            for (int t = 0; t < band.rows.size(); ++t)
                order.append({b, r, t});
    }
    const auto summary = std::find_if(shown.bands.cbegin(), shown.bands.cend(),
                                      [](const Band &b) { return b.kind == BandKind::Summary; });
    QList<PrintedFigure> out;
    qsizetype next = 0;
    int summaryRow = 0;
    int sheetRow = 0;
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const PreparedRow &row : prepared.pages.at(p).rows) {
            const bool inSheet =
                !(row.band == BandKind::PageFooter || (row.band == BandKind::PageHeader && p > 0));
            if (row.band == BandKind::Detail && next < order.size()) {
                const Slot slot = order.at(next++);
                const Band &band = shown.bands.at(slot.band);
                const ReportDataSource *source =
                    templatefields::ownDataSet(shown.bands, slot.band, data);
                for (const PreparedCell &cell : row.cells)
                    for (const TemplateCell &made : band.rows.at(slot.bandRow).cells) {
                        if (made.column != cell.column)
                            continue;
                        const QString field = loneField(made.text, band.dataSet);
                        const int index = field.isEmpty() ? -1 : source->fieldIndex(field);
                        if (index < 0)
                            continue;
                        out.append({source->fieldNames().at(index),
                                    cell.text,
                                    p,
                                    cell.rect,
                                    sheetRow,
                                    cell.column,
                                    source,
                                    slot.record,
                                    source->value(slot.record, index),
                                    false,
                                    {}});
                    }
            }
            if (row.band == BandKind::Summary && summary != shown.bands.cend() &&
                summaryRow < summary->rows.size()) {
                for (const PreparedCell &cell : row.cells)
                    for (const TemplateCell &made : summary->rows.at(summaryRow).cells) {
                        const auto [dataSet, field] = summedField(made.text);
                        const ReportDataSource *source = data.dataSet(dataSet);
                        const int index = source ? source->fieldIndex(field) : -1;
                        if (made.column != cell.column || index < 0)
                            continue;
                        PrintedFigure sum{source->fieldNames().at(index),
                                          cell.text,
                                          p,
                                          cell.rect,
                                          sheetRow,
                                          cell.column,
                                          source,
                                          -1,
                                          {},
                                          true,
                                          {}};
                        for (int r = 0; r < source->rowCount(); ++r)
                            sum.summed << source->value(r, index);
                        out.append(sum);
                    }
                ++summaryRow;
            }
            if (inSheet)
                ++sheetRow;
        }
    return out;
}

} // namespace drawnreport
