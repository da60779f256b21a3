#include "celltextfit.h"
#include "decimal.h"
#include "gridprinterlayout.h"
#include "pagefit.h"
#include "pdftext.h"
#include "report.h"
#include "reportfixture.h"
#include "reporttemplates.h"
#include "screenshotfolder.h"
#include "templatereader.h"
#include "testregistry.h"

#include <QDate>
#include <QRegularExpression>
#include <QTest>

namespace
{

using reportfixture::run;

const double PointsPerMm = 72 / 25.4;

// A word as pdftotext places it, in millimetres from the page's top left corner.
struct PlacedWord {
    int page = 0;
    QRectF box;
    QString text;
};

QList<PlacedWord> placedWords(const QString &pdf)
{
    const QString boxes =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression pattern(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PlacedWord> words;
    int page = -1;
    for (auto it = pattern.globalMatch(boxes); it.hasNext();) {
        const auto match = it.next();
        if (match.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        words.append(
            {page, QRectF(topLeft / PointsPerMm, bottomRight / PointsPerMm), match.captured(5)});
    }
    return words;
}

// The cell of the page whose rectangle holds the word's centre; nullptr when none does.
const PreparedCell *cellUnder(const PreparedReport &report, const PlacedWord &word)
{
    for (const PreparedRow &row : report.pages.at(word.page).rows) {
        for (const PreparedCell &cell : row.cells) {
            if (!cell.text.isEmpty() && cell.rect.contains(word.box.center()))
                return &cell;
        }
    }
    return nullptr;
}

// The ordinary statement's lines as its engine gives them: texts, dates, whole and decimal
// quantities, four-figure day counts and amounts up to the millions.
std::shared_ptr<MemoryDataSource> statementLines()
{
    auto rows = std::make_shared<MemoryDataSource>(QStringList{"clmc", "clgg", "flrq", "flsl",
                                                               "slrq", "slsl", "zjjg", "ts", "fy",
                                                               "ljsl", "ssl", "js_fy"});
    for (int i = 0; i < 40; ++i) {
        const Decimal fee = Decimal::fromUnits(123456789 + i * 1013, 2);
        rows->appendRow({QStringLiteral("钢管脚手架"), QStringLiteral("Φ48×3.5"),
                         QDate(2021, 3, 1).addDays(i), 12500 + i, QDate(2024, 1, 2).addDays(i),
                         -3500 - i, QVariant::fromValue(Decimal::fromUnits(125, 4)),
                         qint64(1016 + i), QVariant::fromValue(fee), 9000 + i, 12500 + i,
                         QVariant::fromValue(fee)});
    }
    return rows;
}

Report statementOn(const QString &size, const QString &orientation, double margin)
{
    const auto shipped =
        templatereader::readFile(reporttemplates::shippedPath(808802), nullptr).value();
    ReportTemplate onPaper = shipped;
    onPaper.page.paper = size;
    onPaper.page.size = *PageSetup::paperSize(size);
    onPaper.page.orientation =
        orientation == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
    onPaper.page.margins = QMarginsF(margin, margin, margin, margin);
    Report report;
    report.setTemplate(onPaper);
    report.addDataSet(QStringLiteral("普通租费对帐单"), statementLines());
    for (const char *name : {"单位名称", "工程名称", "工程地址", "备注"})
        report.setVariable(QString::fromUtf8(name), QStringLiteral("南京宁泰建工集团有限公司"));
    report.setVariable(QStringLiteral("合同编号"), QStringLiteral("HT24030100"));
    report.setVariable(QStringLiteral("合同类型"), QStringLiteral("租出"));
    report.setVariable(QStringLiteral("开始日期"), QDate(2024, 3, 1));
    report.setVariable(QStringLiteral("结束日期"), QDate(2024, 3, 31));
    return report;
}

// A rent-out ledger as its grid prints it: contract, customer, project and contact columns
// and a column per material name, the widths the window shows them in, on A5 with 40 mm side
// margins. Its figures run to five places and beyond.
Report ledgerOnA5(bool fixedRows)
{
    gridprint::Content content;
    content.settings.paper.clear();
    content.settings.customSize = *PageSetup::paperSize(QStringLiteral("A5"));
    content.settings.marginLeft = content.settings.marginRight = 40;
    content.settings.fixedRowHeight = fixedRows;
    content.title = QStringLiteral("租出在外资产分户帐");
    const struct {
        const char *caption;
        const char *field;
        int width;
    } columns[] = {{"合同编号", "htbh", 80}, {"单位名称", "dwmc", 120}, {"工程名称", "gcmc", 120},
                   {"联系人", "lxr", 60},    {"钢管", "gg", 64},        {"扣件", "kj", 64}};
    for (const auto &c : columns) {
        gridprint::Column column;
        column.caption = QString::fromUtf8(c.caption);
        column.expression = QStringLiteral("[%1]").arg(QLatin1String(c.field));
        column.width = c.width;
        column.cell.align =
            column.expression.size() == 4 ? gridprint::AlignRight : gridprint::AlignLeft;
        content.columns << column;
        content.footers << (column.expression.size() == 4
                                ? QStringLiteral("[sum(%1.%2)]")
                                      .arg(gridprint::dataSetName(), QLatin1String(c.field))
                                : QString());
    }
    auto rows =
        std::make_shared<MemoryDataSource>(QStringList{"htbh", "dwmc", "gcmc", "lxr", "gg", "kj"});
    const qint64 figures[][2] = {{427782716, 2890545525}, {119700000, 28905455}};
    for (const auto &f : figures)
        rows->appendRow({QStringLiteral("HT24030100"), QStringLiteral("南京宁泰建工集团有限公司"),
                         QStringLiteral("江北新区综合楼"), QStringLiteral("王工"),
                         QVariant::fromValue(Decimal::fromUnits(f[0], 5)),
                         QVariant::fromValue(Decimal::fromUnits(f[1], f[1] > 1e9 ? 7 : 5))});
    Report report;
    report.setTemplate(*gridprint::layout(content));
    report.addDataSet(gridprint::dataSetName(), rows);
    return report;
}

} // namespace

// No printed text below the smallest legible size, on any paper and margin: a table too wide
// goes onto a turned or larger paper and the operator is told; every text stays in its cell;
// figures and codes are never broken. Read back from the PDF.
class TestLegiblePrint : public QObject
{
    Q_OBJECT

    ScreenshotFolder m_folder;

    QString pdfPath(const QString &name) const { return m_folder.path() + u'/' + name; }

    // The height pdftotext gives a word printed at the smallest legible size in `font`.
    double smallestWordHeight(const QString &font = QString::fromLatin1(DefaultFontFamily))
    {
        Report report;
        report.setTemplate(*templatereader::read(
            QStringLiteral("qintra-report 2\ncolumns 40\nband title\nrow height=8\n"
                           "  cell text=\"1016 HT24030100\" size=%1 font=\"%2\"\nend\n")
                .arg(celltextfit::SmallestPoints)
                .arg(font)
                .toUtf8(),
            nullptr));
        const QString pdf = pdfPath(QStringLiteral("smallest-text-%1.pdf").arg(font));
        if (!report.exportPdf(pdf))
            return 0;
        double height = 0;
        for (const PlacedWord &word : placedWords(pdf))
            height = std::max(height, word.box.height());
        return height;
    }

private slots:
    void statementOnAnyPaper_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<double>("margin");
        QTest::addColumn<QString>("printedOn"); // the paper it goes onto; empty: its own
        QTest::newRow("A5 portrait, 40 mm") << "A5"
                                            << "portrait" << 40.0 << "A4横向";
        QTest::newRow("A4 portrait, 40 mm") << "A4"
                                            << "portrait" << 40.0 << "A4横向";
        QTest::newRow("A4 landscape, 15 mm") << "A4"
                                             << "landscape" << 15.0 << QString();
        QTest::newRow("A5 landscape, 10 mm") << "A5"
                                             << "landscape" << 10.0 << QString();
    }
    void statementOnAnyPaper()
    {
        QFETCH(QString, size);
        QFETCH(QString, orientation);
        QFETCH(double, margin);
        QFETCH(QString, printedOn);
        const double smallest = smallestWordHeight();
        QVERIFY(smallest > 0);
        const Report report = statementOn(size, orientation, margin);
        const PreparedReport prepared = report.prepare();
        QCOMPARE(pagefit::paperName(prepared.page),
                 printedOn.isEmpty() ? pagefit::paperName(report.reportTemplate().page)
                                     : printedOn);
        QCOMPARE(prepared.notice.isEmpty(), printedOn.isEmpty());
        if (!printedOn.isEmpty())
            QVERIFY2(prepared.notice.contains(printedOn) && prepared.notice.contains(u"6 磅"),
                     qPrintable(prepared.notice));
        QCOMPARE(prepared.page.margins, QMarginsF(margin, margin, margin, margin));
        for (const CellStyle &style : prepared.styles)
            QVERIFY(style.size >= celltextfit::SmallestPoints - 1e-9);

        const QString pdf =
            pdfPath(QStringLiteral("statement-%1-%2-%3mm.pdf").arg(size, orientation).arg(margin));
        QVERIFY(report.exportPdf(pdf));
        const QList<PlacedWord> words = placedWords(pdf);
        QVERIFY(words.size() > 400);
        QStringList seen;
        for (const PlacedWord &word : words) {
            const QString where = QStringLiteral("“%1” on page %2 at %3,%4 mm")
                                      .arg(word.text)
                                      .arg(word.page + 1)
                                      .arg(word.box.left())
                                      .arg(word.box.top());
            QVERIFY2(word.box.height() >= smallest - 0.01, qPrintable(where));
            const PreparedCell *cell = cellUnder(prepared, word);
            QVERIFY2(cell, qPrintable(where));
            QVERIFY2(cell->rect.adjusted(-0.05, -0.05, 0.05, 0.05).contains(word.box),
                     qPrintable(where + QStringLiteral(" outside its cell")));
            seen << word.text;
        }
        // Every column whole: day counts and amounts unbroken.
        for (const char *whole : {"1016", "1055", "1,234,567.89"})
            QVERIFY2(seen.contains(QString::fromUtf8(whole)), whole);
    }

    // A grid printed on narrow paper: a figure too wide for its cell even at the smallest
    // legible size is broken into lines of that size inside its cell, its row grown for them,
    // and the operator is told; where the rows keep their height ("表格自动换行") it shows
    // marks in its place, never a part of it, and the operator is told which figures. A code
    // is never broken: it prints as marks, and is told. Nothing runs past its cell or the
    // table's edge.
    void gridFiguresWholeOnNarrowPaper_data()
    {
        QTest::addColumn<bool>("fixedRows");
        QTest::newRow("rows grow") << false;
        QTest::newRow("rows of fixed height") << true;
    }
    void gridFiguresWholeOnNarrowPaper()
    {
        QFETCH(bool, fixedRows);
        const double smallest = smallestWordHeight(QStringLiteral("宋体"));
        QVERIFY(smallest > 0);
        const Report report = ledgerOnA5(fixedRows);
        const PreparedReport prepared = report.prepare();
        for (const CellStyle &style : prepared.styles)
            QVERIFY(style.size >= celltextfit::SmallestPoints - 1e-9);
        const QString pdf = pdfPath(QStringLiteral("ledger-A5-%1.pdf").arg(fixedRows));
        QVERIFY(report.exportPdf(pdf));
        const QList<PlacedWord> words = placedWords(pdf);
        double tableRight = 0;
        for (const PreparedRow &row : prepared.pages.first().rows)
            for (const PreparedCell &cell : row.cells)
                tableRight = std::max(tableRight, cell.rect.right());
        QMap<const PreparedCell *, QString> printed;
        for (const PlacedWord &word : words) {
            const QString where = QStringLiteral("“%1” at %2,%3 mm")
                                      .arg(word.text)
                                      .arg(word.box.left())
                                      .arg(word.box.top());
            QVERIFY2(word.box.height() >= smallest - 0.01, qPrintable(where));
            QVERIFY2(word.box.right() <= tableRight + 0.05, qPrintable(where));
            const PreparedCell *cell = cellUnder(prepared, word);
            // A text of words in a row of fixed height is cut at its bottom, which the PDF
            // does by clipping: its words below the cut are still read back.
            if (fixedRows && !(cell && celltextfit::keptWhole(cell->text)))
                continue;
            QVERIFY2(cell, qPrintable(where));
            QVERIFY2(cell->rect.adjusted(-0.05, -0.05, 0.05, 0.05).contains(word.box),
                     qPrintable(where + QStringLiteral(" outside its cell")));
            printed[cell] += word.text;
        }
        QStringList cut;
        for (const PreparedPage &page : prepared.pages)
            for (const PreparedRow &row : page.rows)
                for (const PreparedCell &cell : row.cells)
                    if (celltextfit::keptWhole(cell.text) && printed.value(&cell) != cell.text) {
                        // Never a part of a figure, which would read as another figure.
                        static const QRegularExpression marks(QStringLiteral("^#+$"));
                        QVERIFY2(marks.match(printed.value(&cell)).hasMatch(),
                                 qPrintable(cell.text + u' ' + printed.value(&cell)));
                        cut << cell.text;
                    }
        // The ledger's long figures do not fit their cells on one line even at 6 pt.
        QStringList whole;
        for (auto it = printed.begin(); it != printed.end(); ++it)
            if (it.value() == it.key()->text)
                whole << it.value();
        for (const char *figure : {"4277.82716", "289.0545525"})
            QVERIFY2(whole.contains(QString::fromUtf8(figure)) != fixedRows, figure);
        if (!fixedRows) {
            // A code is never broken: too wide even at the smallest size, it prints as marks.
            for (const QString &code : std::as_const(cut))
                QVERIFY2(!celltextfit::isFigure(code), qPrintable(code));
            // A figure broken into lines is told as marks are.
            for (const PreparedPage &page : prepared.pages)
                for (const PreparedRow &row : page.rows)
                    for (const PreparedCell &cell : row.cells)
                        if (cell.whole == PreparedCell::Whole::Lines)
                            QVERIFY2(prepared.notice.contains(QStringLiteral("分成几行印出")) &&
                                         prepared.notice.contains(u'“' + cell.text + u'”'),
                                     qPrintable(cell.text + u'\n' + prepared.notice));
        }
        for (const QString &figure : std::as_const(cut))
            QVERIFY2(prepared.notice.contains(QStringLiteral("格子里放不下，印成了“###”")) &&
                         prepared.notice.contains(u'“' + figure + u'”'),
                     qPrintable(figure + u'\n' + prepared.notice));
    }

    // A code or a figure in a wrapping cell too narrow for it prints smaller, whole on one
    // line, as the ledgers' grid printouts show their contract numbers; a text of words
    // still wraps.
    void codesNeverBroken_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("whole");
        QTest::newRow("contract number") << "HT24030100" << true;
        QTest::newRow("bill number") << "FL2012-0001" << true;
        QTest::newRow("date") << "2024-03-01" << true;
        QTest::newRow("amount") << "1,234,567.89" << true;
        QTest::newRow("words") << "钢管脚手架扣件直角型" << false;
    }
    void codesNeverBroken()
    {
        QFETCH(QString, value);
        QFETCH(bool, whole);
        Report report;
        report.setTemplate(*templatereader::read(
            "qintra-report 2\npage margins=10,10,10,10\ncolumns 16 30\nband detail data=行\n"
            "row height=6 border=all\n"
            "  cell text=\"[htbh]\" wrap=yes size=9\n  cell text=\"合同\"\nend\n",
            nullptr));
        auto rows = std::make_shared<MemoryDataSource>(QStringList{QStringLiteral("htbh")});
        rows->appendRow({value});
        report.addDataSet(QStringLiteral("行"), rows);
        const PreparedReport prepared = report.prepare();
        QCOMPARE(prepared.pages.first().rows.first().height > 6, !whole);
        const QString pdf = pdfPath(QStringLiteral("code-%1.pdf").arg(QTest::currentDataTag()));
        QVERIFY(report.exportPdf(pdf));
        QStringList texts;
        for (const PlacedWord &word : placedWords(pdf)) {
            texts << word.text;
            QVERIFY2(QRectF(10, 10, 16, prepared.pages.first().rows.first().height + 0.1)
                             .contains(word.box) ||
                         word.text == QStringLiteral("合同"),
                     qPrintable(word.text));
        }
        QCOMPARE(texts.contains(value), whole);
    }
};

QINTRA_TEST(TestLegiblePrint)
#include "tst_legibleprint.moc"
