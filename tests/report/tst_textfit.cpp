#include "decimal.h"
#include "report.h"
#include "reportfixture.h"
#include "reportfonts.h"
#include "templatereader.h"
#include "testregistry.h"

#include <QDate>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace
{

using reportfixture::run;

Report reportOf(const QString &source)
{
    TemplateError error;
    const auto read = templatereader::read(source.toUtf8(), &error);
    if (!read)
        qWarning() << error.describe();
    Report report;
    report.setTemplate(read.value_or(ReportTemplate()));
    return report;
}

// One data set "行" with one text field per row.
void addRows(Report &report, const QString &field, const QStringList &values)
{
    auto rows = std::make_shared<MemoryDataSource>(QStringList{field});
    for (const QString &value : values)
        rows->appendRow({value});
    report.addDataSet(QStringLiteral("行"), rows);
}

// The first page of a PDF in grey levels, at `dpi`.
QImage firstPageImage(const QString &pdf, int dpi)
{
    const QString stem = pdf + QStringLiteral("-page");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
         QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".pgm"));
}

// Whether anything darker than light grey is drawn inside the rectangle (millimetres).
bool inkIn(const QImage &page, const QRectF &mm, int dpi)
{
    const double perMm = dpi / 25.4;
    for (int y = int(mm.top() * perMm); y < int(mm.bottom() * perMm); ++y) {
        for (int x = int(mm.left() * perMm); x < int(mm.right() * perMm); ++x) {
            if (qGray(page.pixel(x, y)) < 160)
                return true;
        }
    }
    return false;
}

// Records of the detail band on each page, by the row number in the first column.
QList<int> detailRowsPerPage(const PreparedReport &report)
{
    QList<int> counts;
    for (const PreparedPage &page : report.pages) {
        int n = 0;
        for (const PreparedRow &row : page.rows)
            n += row.band == BandKind::Detail;
        counts.append(n);
    }
    return counts;
}

const QString longRemark =
    QStringLiteral("甲方要求分两批送货，第一批钢管于本月五日前送到工地东门，"
                   "第二批扣件待主体结构验收合格后另行通知再送，运费由甲方承担");

} // namespace

// Text that fits its cell: cut at the cell's edge, wrapped with its row grown, shrunk where
// the template asks; faces mapped; the spreadsheet agreeing with the print.
class TestReportTextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A name longer than its column prints inside it, whatever its alignment: nothing
    // reaches the empty columns to its right or past the page margin.
    void longTextStaysInItsCell_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("column"); // from 1
        QTest::newRow("left") << QStringLiteral("align=left") << 1;
        QTest::newRow("right") << QStringLiteral("align=right") << 1;
        QTest::newRow("centre") << QStringLiteral("align=center") << 1;
        QTest::newRow("right, last column") << QStringLiteral("align=right") << 3;
        QTest::newRow("shrunk") << QStringLiteral("shrink=yes") << 1;
        QTest::newRow("wrapped, fixed row") << QStringLiteral("wrap=yes") << 1;
    }
    void longTextStaysInItsCell()
    {
        QFETCH(QString, attributes);
        QFETCH(int, column);
        Report report = reportOf(QStringLiteral("qintra-report 1\n"
                                                "page size=A4 margins=10,10,10,10\n"
                                                "columns 30 60 30\n"
                                                "band detail data=行\n"
                                                "row height=8 fixed=yes\n"
                                                "  cell col=%1 text=\"[clmc]\" %2\n"
                                                "end\n")
                                     .arg(column)
                                     .arg(attributes));
        const QString name = QStringLiteral("钢管脚手架扣件直角型加长款");
        addRows(report, QStringLiteral("clmc"), {name});
        const QString pdf = m_dir.filePath(QStringLiteral("clip.pdf"));
        QVERIFY(report.exportPdf(pdf));

        const int dpi = 100;
        const QImage page = firstPageImage(pdf, dpi);
        QVERIFY(!page.isNull());
        const double cellLeft = column == 3 ? 100 : 10;
        const double cellRight = cellLeft + 30;
        const QRectF row(0, 10.3, 210, 7.4);
        QVERIFY(inkIn(page, QRectF(cellLeft, row.top(), 30, row.height()), dpi));
        QVERIFY(!inkIn(page, QRectF(0, row.top(), cellLeft - 0.2, row.height()), dpi));
        QVERIFY(!inkIn(
            page, QRectF(cellRight + 0.2, row.top(), 210 - cellRight - 0.2, row.height()), dpi));
        QVERIFY(!inkIn(page, QRectF(0, 18.3, 210, 10), dpi));

        // Shrunk, the whole name fits: a reader finds every character within the cell.
        if (attributes.startsWith(QLatin1String("shrink"))) {
            const QString boxes = run(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
            const QRegularExpression word(
                QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>%1</word>").arg(name));
            const auto match = word.match(boxes);
            QVERIFY2(match.hasMatch(), qPrintable(boxes));
            QVERIFY(match.captured(1).toDouble() <= cellRight / 25.4 * 72);
        }
    }

    // A wrapping remark makes its row as tall as its lines: the whole remark prints, and
    // the rows after it move on, to the next page where the page is full.
    void wrappedRowGrows_data()
    {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("rowAttributes");
        QTest::addColumn<bool>("grows");
        QTest::newRow("short") << QStringLiteral("按时归还") << QString() << false;
        QTest::newRow("long") << longRemark << QString() << true;
        QTest::newRow("long, height fixed") << longRemark << QStringLiteral("fixed=yes") << false;
    }
    void wrappedRowGrows()
    {
        QFETCH(QString, remark);
        QFETCH(QString, rowAttributes);
        QFETCH(bool, grows);
        const QString source = QStringLiteral("qintra-report 1\n"
                                              "page size=A5 margins=10,10,10,10\n"
                                              "columns 20 60\n"
                                              "band pageheader\n"
                                              "row height=8 border=all\n"
                                              "  cell text=\"序号\"\n"
                                              "  cell text=\"备注\"\n"
                                              "band detail data=行\n"
                                              "row height=6 border=all %1\n"
                                              "  cell text=\"[#row]\"\n"
                                              "  cell text=\"[bz]\" wrap=yes\n"
                                              "band pagefooter\n"
                                              "row height=6\n"
                                              "  cell col=1 colspan=2 text=\"第[#page]页\"\n"
                                              "end\n")
                                   .arg(rowAttributes);
        QStringList remarks(40, QStringLiteral("按时归还"));
        remarks[2] = remark;
        Report report = reportOf(source);
        addRows(report, QStringLiteral("bz"), remarks);
        const PreparedReport prepared = report.prepare();
        Report plain = reportOf(source);
        addRows(plain, QStringLiteral("bz"), QStringList(40, QStringLiteral("按时归还")));

        // The remark's row, and every row below it on the page, down to the page footer.
        const PreparedPage &first = prepared.pages.first();
        QList<const PreparedRow *> details;
        for (const PreparedRow &row : first.rows) {
            if (row.band == BandKind::Detail)
                details.append(&row);
        }
        QCOMPARE(details.at(2)->height > 6 + 1e-9, grows);
        for (const PreparedCell &cell : details.at(2)->cells)
            QCOMPARE(cell.rect.height(), details.at(2)->height);
        QCOMPARE(details.at(3)->top, details.at(2)->top + details.at(2)->height);
        const double footerTop = 210 - 10 - 6;
        QVERIFY(details.last()->top + details.last()->height <= footerTop + 1e-6);
        const QList<int> counts = detailRowsPerPage(prepared);
        const QList<int> plainCounts = detailRowsPerPage(plain.prepare());
        QCOMPARE(counts.first() < plainCounts.first(), grows);

        const QString pdf = m_dir.filePath(QStringLiteral("wrap.pdf"));
        QVERIFY(report.exportPdf(pdf));
        const QStringList pages =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), prepared.pageCount());
        // The record that opens the second page is the first one the first page had no
        // room for.
        const QRegularExpression firstRecord(QStringLiteral("^\\s*(\\d+)\\s"),
                                             QRegularExpression::MultilineOption);
        QCOMPARE(firstRecord.match(pages.at(1).section(QStringLiteral("备注"), 1)).captured(1),
                 QString::number(counts.first() + 1));
        if (grows) {
            // Every character of the remark, its lines read in order.
            QString flat = pages.first();
            flat.remove(QRegularExpression(QStringLiteral("[\\s0-9]")));
            QVERIFY2(flat.contains(remark), qPrintable(pages.first()));
        }
    }

    // Chinese face names print in the installed face of their style.
    void faces_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("embedded");
        QTest::newRow("宋体") << QStringLiteral("宋体") << QStringLiteral("NotoSerifCJK");
        QTest::newRow("仿宋_GB2312")
            << QStringLiteral("仿宋_GB2312") << QStringLiteral("NotoSerifCJK");
        QTest::newRow("SimSun") << QStringLiteral("SimSun") << QStringLiteral("NotoSerifCJK");
        QTest::newRow("黑体") << QStringLiteral("黑体") << QStringLiteral("NotoSansCJK");
        QTest::newRow("unknown") << QStringLiteral("华康少女体") << QStringLiteral("NotoSansCJK");
        QTest::newRow("installed")
            << QStringLiteral("Noto Sans CJK SC") << QStringLiteral("NotoSansCJK");
    }
    void faces()
    {
        QFETCH(QString, face);
        QFETCH(QString, embedded);
        Report report = reportOf(QStringLiteral("qintra-report 1\ncolumns 120\nband title\nrow\n"
                                                "  cell text=\"租赁合同\" font=\"%1\"\nend\n")
                                     .arg(face));
        const QString pdf = m_dir.filePath(QStringLiteral("face.pdf"));
        QVERIFY(report.exportPdf(pdf));
        const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(embedded), qPrintable(fonts));
        QCOMPARE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(),
                 QStringLiteral("租赁合同"));
    }

    // The spreadsheet holds each amount rounded as the PDF prints it, ties to even, and
    // dates as dates in the printed pattern.
    void spreadsheetAgreesWithPrint_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("stored");      // the cell's value in the sheet
        QTest::addColumn<QString>("sheetFormat"); // the number format, as styles.xml holds it
        const QDate day(2012, 3, 5);
        const QString serial = QString::number(QDate(1899, 12, 30).daysTo(day));
        auto amount = [](qint64 units, int scale) {
            return QVariant::fromValue(Decimal::fromUnits(units, scale));
        };
        QTest::newRow("tie down") << amount(125, 3) << QStringLiteral("0.00")
                                  << QStringLiteral("0.12") << QStringLiteral("0.12")
                                  << QStringLiteral("0.00");
        QTest::newRow("tie up") << amount(135, 3) << QStringLiteral("0.00")
                                << QStringLiteral("0.14") << QStringLiteral("0.14")
                                << QStringLiteral("0.00");
        QTest::newRow("negative tie")
            << amount(-1125, 3) << QStringLiteral("#,##0.00") << QStringLiteral("-1.12")
            << QStringLiteral("-1.12") << QStringLiteral("#,##0.00");
        QTest::newRow("whole") << amount(25, 1) << QStringLiteral("0") << QStringLiteral("2")
                               << QStringLiteral("2") << QStringLiteral("0");
        // A whole quantity shows no point, in the sheet as on paper; a part keeps the places it
        // fills, so the sheet shows what the paper does.
        QTest::newRow("whole quantity")
            << amount(1200, 0) << QStringLiteral("#,##0.####") << QStringLiteral("1,200")
            << QStringLiteral("1200") << QStringLiteral("#,##0");
        QTest::newRow("part quantity")
            << amount(12005, 1) << QStringLiteral("#,##0.####") << QStringLiteral("1,200.5")
            << QStringLiteral("1200.5") << QStringLiteral("#,##0.#");
        // A date the data hands over as text is a date in the sheet, shown as printed.
        QTest::newRow("date text")
            << QVariant(QStringLiteral("2012/03/05")) << QString() << QStringLiteral("2012/03/05")
            << serial << QStringLiteral("yyyy/mm/dd");
        QTest::newRow("date") << QVariant(day) << QString() << QStringLiteral("2012-03-05")
                              << serial << QStringLiteral("yyyy-mm-dd");
        QTest::newRow("date pattern")
            << QVariant(day) << QStringLiteral("yyyy年M月d日") << QStringLiteral("2012年3月5日")
            << serial << QStringLiteral("yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;");
        QTest::newRow("date and time")
            << QVariant(QDateTime(day, QTime(12, 0))) << QString()
            << QStringLiteral("2012-03-05 12:00:00") << serial + QStringLiteral(".5")
            << QStringLiteral("yyyy-mm-dd hh:mm:ss");
    }
    void spreadsheetAgreesWithPrint()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, printed);
        QFETCH(QString, stored);
        QFETCH(QString, sheetFormat);
        Report report = reportOf(QStringLiteral("qintra-report 1\ncolumns 60\n"
                                                "band detail data=行\nrow\n"
                                                "  cell text=\"[v]\" format=\"%1\"\nend\n")
                                     .arg(format));
        auto rows = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("v")});
        rows->appendRow({value});
        report.addDataSet(QStringLiteral("行"), rows);

        const QString pdf = m_dir.filePath(QStringLiteral("agree.pdf"));
        QVERIFY(report.exportPdf(pdf));
        QCOMPARE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).trimmed(), printed);

        const QString xlsx = m_dir.filePath(QStringLiteral("agree.xlsx"));
        QVERIFY(report.exportXlsx(xlsx));
        auto part = [&](const char *name) {
            return run(QStringLiteral("unzip"),
                       {QStringLiteral("-p"), xlsx, QString::fromLatin1(name)});
        };
        const QString sheet = part("xl/worksheets/sheet1.xml");
        QVERIFY2(sheet.contains(QStringLiteral("<v>%1</v>").arg(stored)), qPrintable(sheet));
        QVERIFY(!sheet.contains(QStringLiteral("t=\"s\"")));
        const QString styles = part("xl/styles.xml");
        QVERIFY2(
            styles.contains(QStringLiteral("formatCode=\"%1\"").arg(sheetFormat)) ||
                (sheetFormat == QLatin1String("0") && styles.contains("numFmtId=\"1\"")) ||
                (sheetFormat == QLatin1String("#,##0") && styles.contains("numFmtId=\"3\"")) ||
                (sheetFormat == QLatin1String("0.00") && styles.contains("numFmtId=\"2\"")) ||
                (sheetFormat == QLatin1String("#,##0.00") && styles.contains("numFmtId=\"4\"")),
            qPrintable(styles));
    }

    // A table wider than the paper's printable width, with a wide left margin: the page
    // holds every column inside the margins, shrunk alike (its text stays above the smallest
    // legible size), and prints every one.
    void wideTableShrunkToPage()
    {
        QStringList cells;
        QStringList fields;
        for (int i = 1; i <= 10; ++i) {
            fields << QStringLiteral("c%1").arg(i);
            cells << QStringLiteral("  cell text=\"[c%1]\" border=all\n").arg(i);
        }
        Report report =
            reportOf(QStringLiteral("qintra-report 1\n"
                                    "page size=A4 margins=40,10,15,10\n"
                                    "columns%1\n"
                                    "band detail data=行\nrow height=8\n%2"
                                    "end\n")
                         .arg(QStringLiteral(" 20").repeated(10), cells.join(QString())));
        auto rows = std::make_shared<MemoryDataSource>(fields);
        QVariantList values;
        for (int i = 1; i <= 10; ++i)
            values << QStringLiteral("第%1列").arg(i);
        rows->appendRow(values);
        report.addDataSet(QStringLiteral("行"), rows);

        const PreparedReport prepared = report.prepare();
        QCOMPARE(prepared.page.contentRect(), QRectF(40, 10, 155, 277));
        const PreparedRow &row = prepared.pages.first().rows.first();
        QCOMPARE(row.cells.size(), 10);
        QCOMPARE(row.cells.first().rect.left(), 40.0);
        QVERIFY(qAbs(row.cells.last().rect.right() - 195) < 0.01);
        QVERIFY(qAbs(row.height - 8 * 155.0 / 200) < 0.01);
        QVERIFY(prepared.styles.at(row.cells.first().style).size < 10 * 155.0 / 200 + 0.01);
        QVERIFY(prepared.notice.isEmpty());
        const QString pdf = m_dir.filePath(QStringLiteral("wide.pdf"));
        QVERIFY(report.exportPdf(pdf));
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const QVariant &value : std::as_const(values))
            QVERIFY2(text.contains(value.toString()), qPrintable(text));
        const int dpi = 100;
        const QImage page = firstPageImage(pdf, dpi);
        QVERIFY(!inkIn(page, QRectF(196, 5, 13, 30), dpi)); // nothing past the right margin
    }

    // A figure in a wrapping cell too narrow for it is never broken over two lines: the row
    // keeps its height and the figure prints whole.
    void figureNeverBroken()
    {
        Report report =
            reportOf(QStringLiteral("qintra-report 1\n"
                                    "columns 14 30\n"
                                    "band detail data=行\nrow height=6 border=all\n"
                                    "  cell text=\"[v|#,##0.00]\" wrap=yes align=right\n"
                                    "  cell text=\"按发生租费计算业务费\" wrap=yes\n"
                                    "end\n"));
        auto rows = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("v")});
        rows->appendRow({QVariant::fromValue(Decimal::fromUnits(1320000, 2))});
        report.addDataSet(QStringLiteral("行"), rows);
        const PreparedReport prepared = report.prepare();
        // The heading beside it wraps onto two lines; the row grows for it alone.
        const double twoLines = prepared.pages.first().rows.first().height;
        QVERIFY(twoLines > 6);
        const QString pdf = m_dir.filePath(QStringLiteral("figure.pdf"));
        QVERIFY(report.exportPdf(pdf));
        // Broken, the figure would read "13,200.0" and "0" on the next line.
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("13,200.00")), qPrintable(text));
    }

    // A remark of 350 sentences (8,050 characters), taller than a page: in a bill's rows and
    // in its closing band it continues from page to page, every sentence printed once and in
    // order, the row's other cells with its first part; in the title, printed once at the top
    // of the first page, it is cut at the band's room and the operator is told.
    void textTallerThanAPage_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<bool>("continues");
        QTest::newRow("detail") << "detail data=行" << true;
        QTest::newRow("summary") << "summary" << true;
        QTest::newRow("title") << "title" << false;
    }
    void textTallerThanAPage()
    {
        QFETCH(QString, band);
        QFETCH(bool, continues);
        QStringList sentences;
        for (int i = 1; i <= 350; ++i)
            sentences << QStringLiteral("第%1句备注说明送货与运费，分批验收后结清。")
                             .arg(i, 3, 10, QChar(u'0'));
        const QString remark = sentences.join(QString());
        QCOMPARE(remark.size(), 8050);
        Report report = reportOf(QStringLiteral("qintra-report 1\n"
                                                "page size=A4 margins=15,15,15,15\n"
                                                "columns 30 150\n"
                                                "band %1\nrow height=6 border=all wrap=yes\n"
                                                "  cell text=\"备注\"\n"
                                                "  cell text=\"[bz]\"\n"
                                                "end\n")
                                     .arg(band));
        addRows(report, QStringLiteral("bz"), {remark});
        report.setVariable(QStringLiteral("bz"), remark);
        const PreparedReport prepared = report.prepare();
        QString printed;
        int captions = 0;
        for (const PreparedPage &page : prepared.pages)
            for (const PreparedRow &row : page.rows) {
                captions += row.cells.first().text == QStringLiteral("备注");
                printed += row.cells.last().text;
            }
        QCOMPARE(captions, 1);
        if (!continues) {
            QCOMPARE(prepared.pageCount(), 1);
            QVERIFY2(prepared.notice.contains(QStringLiteral("文字太长")) &&
                         prepared.notice.contains(sentences.first().left(10)),
                     qPrintable(prepared.notice));
            return;
        }
        QVERIFY2(prepared.notice.isEmpty(), qPrintable(prepared.notice));
        QVERIFY(prepared.pageCount() > 2);
        QCOMPARE(printed, remark);
        // Each part fits its page: no row reaches past the bottom margin.
        for (const PreparedPage &page : prepared.pages)
            for (const PreparedRow &row : page.rows)
                QVERIFY(row.top + row.height <= prepared.page.contentRect().bottom() + 0.01);
        const QString pdf = m_dir.filePath(QStringLiteral("remark-%1.pdf").arg(band.left(6)));
        QVERIFY(report.exportPdf(pdf));
        const QString text =
            run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).remove(u'\n');
        for (const QString &sentence : std::as_const(sentences))
            QVERIFY2(text.contains(sentence.left(4)), qPrintable(sentence));
    }

    // A title, page head or page foot taller than its room (a long remark, or a row designed
    // taller than the page) is cut at its share of the page and the operator is told: it
    // never prints over the other bands, and each page keeps room for the rows.
    void bandCutAtItsRoom_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<double>("height"); // of its row as designed
        QTest::addColumn<QString>("told");
        QTest::newRow("long title") << "title" << 8.0 << "文字太长，报表标题放不下：“第001句";
        QTest::newRow("long page head") << "pageheader" << 8.0 << "文字太长，页眉放不下：“第001句";
        QTest::newRow("long page foot") << "pagefooter" << 8.0 << "文字太长，页脚放不下：“第001句";
        QTest::newRow("page foot designed taller than a page")
            << "pagefooter" << 400.0 << "文字太长，页脚放不下：“第001句";
    }
    void bandCutAtItsRoom()
    {
        QFETCH(QString, band);
        QFETCH(double, height);
        QFETCH(QString, told);
        QStringList sentences;
        for (int i = 1; i <= 350; ++i)
            sentences << QStringLiteral("第%1句备注说明送货与运费，分批验收后结清。")
                             .arg(i, 3, 10, QChar(u'0'));
        QString source = QStringLiteral("qintra-report 1\npage size=A4 margins=15,15,15,15\n"
                                        "columns 30 150\n");
        for (const char *kind : {"title", "pageheader", "detail data=行", "pagefooter"}) {
            const QString name = QString::fromUtf8(kind);
            const bool tested = name == band;
            source +=
                QStringLiteral("band %1\nrow height=%2 border=all wrap=yes\n"
                               "  cell text=\"%3\"\n  cell text=\"%4\"\n")
                    .arg(name)
                    .arg(tested ? height : 8.0)
                    .arg(name.left(5), tested ? QStringLiteral("[bz]") : QStringLiteral("[mc]"));
        }
        Report report = reportOf(source + QStringLiteral("end\n"));
        addRows(report, QStringLiteral("mc"), {QStringLiteral("钢管"), QStringLiteral("扣件")});
        report.setVariable(QStringLiteral("bz"), sentences.join(QString()));
        report.setVariable(QStringLiteral("mc"), QStringLiteral("租金"));
        const PreparedReport prepared = report.prepare();
        QVERIFY2(prepared.notice.contains(told), qPrintable(prepared.notice));
        const QRectF content = prepared.page.contentRect();
        int records = 0;
        for (const PreparedPage &page : prepared.pages) {
            QList<QPair<double, double>> spans;
            for (const PreparedRow &row : page.rows) {
                spans.append({row.top, row.top + row.height});
                records += row.band == BandKind::Detail;
            }
            std::sort(spans.begin(), spans.end());
            for (int i = 0; i < spans.size(); ++i) {
                QVERIFY(spans.at(i).first >= content.top() - 0.01);
                QVERIFY(spans.at(i).second <= content.bottom() + 0.01);
                if (i > 0)
                    QVERIFY2(spans.at(i).first >= spans.at(i - 1).second - 0.01,
                             qPrintable(QStringLiteral("rows over each other at %1 mm")
                                            .arg(spans.at(i).first)));
            }
        }
        QCOMPARE(records, 2);
        QVERIFY(prepared.pageCount() <= 2);
        // The title prints whole where it is not the band cut.
        if (band != QLatin1String("title")) {
            const PreparedRow &first = prepared.pages.first().rows.first();
            QCOMPARE(first.band, BandKind::Title);
            QCOMPARE(first.height, 8.0);
        }
    }

private:
    QTemporaryDir m_dir;
};

QINTRA_TEST(TestReportTextFit)
#include "tst_textfit.moc"
