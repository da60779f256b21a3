/*
 * Drives ReportBuilder over small templates and over the sample bill, and checks the prepared
 * pages it produces. oneCellTemplate builds a four-band template with a single text placed in the
 * band under test. fields() fills a ReportData with globals, its own variables and two in-memory
 * data sets. textsOf reads back the texts of one band kind in page, row and cell order.
 * sampleBillAcrossPages checks paging, row numbering, page sums and group sums against the
 * reportfixture data, while the last two tests cover an empty data set and merged, ruled cells.
 */
#include "reportbuilder.h"
#include "reportfixture.h"
#include "templatereader.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// Texts of one kind of band, page after page, row after row, cell after cell.
QStringList textsOf(const PreparedReport &report, BandKind band)
{
    QStringList texts;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedRow &row : page.rows) {
            if (row.band != band)
                continue;
            for (const PreparedCell &cell : row.cells)
                texts.append(cell.text);
        }
    }
    return texts;
}

ReportTemplate oneCellTemplate(BandKind kind, const QString &text)
{
    // Each band has one bare row. The detail band reads data set 明细, so a detail text prints once
    // per row of it, while the other bands print once.
    const QByteArray source = "qintra-report 1\ncolumns 60\n"
                              "band title\nrow\n"
                              "band detail data=明细\nrow\n"
                              "band summary\nrow\n"
                              "band pagefooter\nrow\nend\n";
    // The source is fixed, so the read result is dereferenced without a check.
    ReportTemplate report = *templatereader::read(source, nullptr);
    for (Band &band : report.bands) {
        if (band.kind == kind)
            band.rows.first().ensureCell(0).text = text;
    }
    return report;
}

Decimal decimalOf(const QString &text)
{
    // Removes thousands separators from texts such as 1,234.50 before parsing. The text must
    // parse, because the result is dereferenced.
    return *Decimal::parse(QString(text).remove(u','));
}

} // namespace

class TestReportBuilder : public QObject
{
    Q_OBJECT

private slots:
    void fields_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        auto row = [](const char *name, BandKind band, const char16_t *text, QStringList want) {
            QTest::newRow(name) << int(band) << QString::fromUtf16(text) << want;
        };
        // The report's own variable 开票人, set in fields(), takes precedence over the global of the
        // same name. A field of the detail data set used outside the detail band gives its first
        // row.
        row("global", BandKind::Title, u"[公司名称]", {"宏达租赁"});
        row("own before global", BandKind::Title, u"[开票人]", {"张三"});
        row("other data set", BandKind::Title, u"单据：[表头.编号]", {"单据：X-1"});
        row("first row outside detail", BandKind::Title, u"[明细.name]", {"甲"});
        // Unknown names print as nothing, so only the surrounding text remains.
        row("unknown variable", BandKind::Title, u"<[不存在]>", {"<>"});
        row("unknown field", BandKind::Title, u"<[表头.不存在]>", {"<>"});
        // a.b resolves to the variable of that name, not to field b of a data set a.
        row("dotted variable", BandKind::Title, u"[a.b]", {"点名"});
        // qty holds 1, 2.5, the string 3 and a null. The sum is 6.5, so the string counts as a
        // number and the null adds nothing.
        row("sum", BandKind::Summary, u"[sum(明细.qty)]", {"6.5"});
        // A sum adds the figures as its format shows them, ties to the even fen: 0.12 × 3,
        // where the figures held add up to 0.375.
        row("amounts", BandKind::Detail, u"[je|0.00]", {"0.12", "0.12", "0.12", ""});
        row("sum as shown", BandKind::Summary, u"[sum(明细.je)|0.00]", {"0.36"});
        row("sum unformatted", BandKind::Summary, u"[sum(明细.je)]", {"0.375"});
        // count counts all four rows, the null row included. avg divides by the three figures
        // only: 6.5 / 3 = 2.1666…, shown as 2.17.
        row("count", BandKind::Summary, u"[count(明细)]", {"4"});
        row("avg", BandKind::Summary, u"[avg(明细.qty)|0.00]", {"2.17"});
        row("min max", BandKind::Summary, u"[min(明细.qty)]/[max(明细.qty)]", {"1/3"});
        // The capital format spells the sum 6.5 as an amount in Chinese capital numerals.
        row("capital", BandKind::Summary, u"[sum(明细.qty)|capital]", {"陆元伍角整"});
        row("rows", BandKind::Detail, u"[#row]:[name]", {"1:甲", "2:乙", "3:丙", "4:丁"});
        // The fourth row has no qty, so its formatted cell stays empty rather than showing 0.00.
        row("format", BandKind::Detail, u"[qty|0.00]", {"1.00", "2.50", "3.00", ""});
        // The single-cell report fits on one page, so the counters read 1/1 and the page sum
        // equals the whole sum.
        row("page numbers", BandKind::PageFooter, u"[#page]/[#pages]", {"1/1"});
        row("page sum", BandKind::PageFooter, u"[sum(明细.qty)]", {"6.5"});
    }
    void fields()
    {
        QFETCH(int, band);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        ReportVariables globals;
        globals.set(QStringLiteral("公司名称"), QStringLiteral("宏达租赁"));
        globals.set(QStringLiteral("开票人"), QStringLiteral("李四"));
        ReportData data;
        // data is handed the address of globals, which stays alive until the build at the end of
        // this function.
        data.setGlobals(&globals);
        data.variables().set(QStringLiteral("开票人"), QStringLiteral("张三"));
        data.variables().set(QStringLiteral("a.b"), QStringLiteral("点名"));
        auto header = std::make_shared<MemoryDataSource>(QStringList{"编号"});
        header->appendRow({QStringLiteral("X-1")});
        auto lines = std::make_shared<MemoryDataSource>(QStringList{"name", "qty", "je"});
        // The lines carry qty as an integer, a Decimal, a string and a missing value. The fourth
        // row supplies only one value, so je is absent there too.
        const QVariant je = QVariant::fromValue(Decimal::fromUnits(125, 3));
        lines->appendRow({QStringLiteral("甲"), qint64(1), je});
        lines->appendRow(
            {QStringLiteral("乙"), QVariant::fromValue(Decimal::fromUnits(25, 1)), je});
        lines->appendRow({QStringLiteral("丙"), QStringLiteral("3"), je});
        lines->appendRow({QStringLiteral("丁"), QVariant()});
        data.addDataSet(QStringLiteral("表头"), header);
        data.addDataSet(QStringLiteral("明细"), lines);

        const ReportTemplate report = oneCellTemplate(BandKind(band), text);
        QCOMPARE(textsOf(ReportBuilder(report, data).build(), BandKind(band)), expected);
    }

    void sampleBillAcrossPages()
    {
        ReportData data;
        data.addDataSet(QStringLiteral("发料单主表"), reportfixture::header());
        data.addDataSet(QStringLiteral("发料单明细表"), reportfixture::lines());
        const auto sample = templatereader::readFile(reportfixture::sampleTemplate(), nullptr);
        QVERIFY(sample);
        const PreparedReport report = ReportBuilder(*sample, data).build();
        const int pages = report.pageCount();
        QVERIFY(pages >= 2);

        const double bottom = sample->page.contentRect().bottom();
        // Detail rows are numbered from 1 across all pages without restarting on a new page, and
        // expectedRow tracks that count.
        int expectedRow = 1;
        for (int p = 0; p < pages; ++p) {
            const QList<PreparedRow> &rows = report.pages.at(p).rows;
            // The title opens the first page only; the page header opens every other one.
            QCOMPARE(rows.first().band, p == 0 ? BandKind::Title : BandKind::PageHeader);
            QCOMPARE(rows.last().band, BandKind::PageFooter);
            QCOMPARE(rows.last().cells.last().text,
                     QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
            // A group header never stays alone at the foot of a page.
            QVERIFY(rows.at(rows.size() - 2).band != BandKind::GroupHeader);
            Decimal pageAmount;
            for (const PreparedRow &row : rows) {
                // No row may reach below the content area; the 1e-6 tolerance absorbs
                // floating-point error.
                QVERIFY(row.top + row.height <= bottom + 1e-6);
                if (row.band != BandKind::Detail)
                    continue;
                QCOMPARE(row.cells.first().text, QString::number(expectedRow++));
                // Each footer sum is compared with the amounts shown on its own page only. Each
                // amount cell's stored number must also equal its displayed text.
                pageAmount += decimalOf(row.cells.last().text);
                QCOMPARE(row.cells.last().number.value<Decimal>(),
                         decimalOf(row.cells.last().text));
            }
            const QString pageFooter = rows.last().cells.first().text;
            QVERIFY(pageFooter.startsWith(QStringLiteral("本页金额：")));
            // mid(5) skips the five characters of the 本页金额： prefix.
            QCOMPARE(decimalOf(pageFooter.mid(5)), pageAmount);
        }
        QCOMPARE(expectedRow - 1, reportfixture::lines()->rowCount());

        QStringList footers = textsOf(report, BandKind::GroupFooter);
        // Empty group footer cells are dropped, leaving name, quantity and amount for each group.
        footers.removeAll(QString());
        QStringList expected;
        Decimal total;
        for (const reportfixture::Material &m : reportfixture::materials) {
            const Decimal amount = reportfixture::groupAmount(m.lines);
            total += amount;
            // A material with n lines expects the quantity 1 + 2 + … + n. Amounts use English
            // digit grouping with two decimals.
            expected << QString::fromUtf16(m.name) + QStringLiteral("小计")
                     << QString::number(m.lines * (m.lines + 1) / 2)
                     << QLocale(QLocale::English).toString(amount.toDouble(), 'f', 2);
        }
        QCOMPARE(footers, expected);
        QCOMPARE(textsOf(report, BandKind::GroupHeader),
                 (QStringList{"材料：钢管", "材料：扣件", "材料：顶托"}));
        const QStringList summary = textsOf(report, BandKind::Summary);
        // The summary's first text ends with the total in capital numerals, and its second text
        // holds the same total that the group amounts add up to.
        QVERIFY(summary.first().endsWith(QStringLiteral("壹仟柒佰贰拾伍元整")));
        QCOMPARE(decimalOf(summary.at(1)), total);
    }

    void emptyDataSet()
    {
        const QByteArray source = "qintra-report 1\ncolumns 60\n"
                                  "band detail data=明细\nrow\ncell text=\"[x]\"\n"
                                  "band groupfooter\nrow\ncell text=\"共[count(明细)]行\"\nend\n";
        const auto report = templatereader::read(source, nullptr);
        ReportData data;
        // The data set declares field x but has no rows.
        data.addDataSet(QStringLiteral("明细"),
                        std::make_shared<MemoryDataSource>(QStringList{"x"}));
        const PreparedReport prepared = ReportBuilder(*report, data).build();
        // With no rows there is still one page and no detail text, and the footer counts 0 rows.
        QCOMPARE(prepared.pageCount(), 1);
        QCOMPARE(textsOf(prepared, BandKind::Detail), QStringList());
        QCOMPARE(textsOf(prepared, BandKind::GroupFooter), QStringList{"共0行"});
    }

    void mergedAndRuledCells()
    {
        // Margins of 10 put the content's top-left corner at (10, 10). The merged cell's rect
        // starts there, so col=1 is the first column.
        const QByteArray source = "qintra-report 1\npage margins=10,10,10,10\ncolumns 10 20 30\n"
                                  "band title\nrow height=5 border=all\n"
                                  "cell col=1 colspan=2 rowspan=2 text=\"合\"\n"
                                  "row height=7\nend\n";
        TemplateError error;
        auto report = templatereader::read(source, &error);
        QVERIFY2(report, qPrintable(error.describe()));
        const PreparedReport prepared = ReportBuilder(*report, ReportData()).build();
        const QList<PreparedRow> &rows = prepared.pages.first().rows;
        // The merged cell covers two columns and both rows; the ruled empty slot stays.
        QCOMPARE(rows.first().cells.size(), 2);
        // The merged cell is 10 + 20 = 30 wide for two columns and 5 + 7 = 12 high for two rows.
        QCOMPARE(rows.first().cells.first().rect, QRectF(10, 10, 30, 12));
        // The third column of the ruled first row remains as an empty cell at x = 10 + 30 = 40.
        // The unruled second row emits no cell for it.
        QCOMPARE(rows.first().cells.at(1).rect, QRectF(40, 10, 30, 5));
        QCOMPARE(rows.at(1).cells.size(), 0);
    }
};

QINTRA_TEST(TestReportBuilder)
#include "tst_reportbuilder.moc"
