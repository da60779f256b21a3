/*
 * Drives the grid printer end to end in a temporary program folder. A Site supplies the report
 * folder, config_print.ini, saved layouts and logged-in company data; Lines supplies a table and
 * grid whose values are easy to total. Each test builds a report, inspects the template or
 * prepared pages, and reads the exported PDF back as text. The tests cover page splitting, every
 * config_print.ini setting and its defaults, and ini-only columns and notes. They also cover row
 * stretching, banded heads, designed layouts and the designer, variables, and the preview with its
 * paper notices. Each test owns its Site, so no files pass between tests.
 */
#include "a5pagesetup.h"
#include "decimal.h"
#include "field.h"
#include "grid.h"
#include "gridprinter.h"
#include "inifile.h"
#include "memtable.h"
#include "messages.h"
#include "pagefit.h"
#include "pdftext.h"
#include "reportdesigner.h"
#include "reportpageview.h"
#include "reportpreviewdialog.h"
#include "shownmessages.h"
#include "tdata.h"
#include "testregistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace
{

using Keys = QList<QPair<QString, QString>>;

// A program folder with its report folder, the company and the operator logged in.
struct Site {
    // The report folder is made before Tdata, which gets its path with a trailing slash; the login
    // and company fields set here are what the preset variables [kpr], [gsmc], [lxdh] and [gsdz]
    // print, as variables() checks.
    Site()
    {
        QDir(dir.path()).mkdir(QStringLiteral("report"));
        data = std::make_unique<Tdata>(dir.filePath(QStringLiteral("report")) + u'/');
        data->loginState().CurUserName = QStringLiteral("张三");
        data->companySettings().CompanyName = QStringLiteral("宏达租赁");
        data->companySettings().CompanyPhone = QStringLiteral("0571-08886666");
        data->companySettings().CompanyAddress = QStringLiteral("溪岭市望湖区");
    }
    void writeIni(const QString &section, const Keys &keys)
    {
        // The ini lives in the program folder, not the report folder; without a call it does not
        // exist, which selects different defaults in settings(). A failing QVERIFY in this helper
        // returns only from the helper.
        IniFile ini(dir.filePath(QStringLiteral("config_print.ini")));
        for (const auto &[key, value] : keys)
            ini.writeString(section, key, value);
        QVERIFY(ini.save());
    }
    void writeLayout(const QString &name, const QByteArray &text)
    {
        // Layouts are read from the report folder as grid-<name>.apt, the file a report of that
        // name looks for.
        QFile file(dir.filePath(QStringLiteral("report/grid-%1.apt").arg(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString pdf(TFormF_print &printer)
    {
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        QString error;
        // A failed export returns its error as the text, so the caller's text checks fail and the
        // reason is visible.
        if (!printer.ExportPdf(path, &error))
            return QStringLiteral("export failed: ") + error;
        return pdfText(path);
    }

    // Declared before data so it is destroyed after it: the folder goes only once Tdata is gone.
    QTemporaryDir dir;
    std::unique_ptr<Tdata> data;
};

// Lines of a statement on a grid: material (counted in the footer), pieces and amount
// (summed). Row i holds i pieces at 1.5 yuan.
struct Lines {
    explicit Lines(int rows)
    {
        table.addDataField(QStringLiteral("clmc"), FieldType::Text, 20);
        table.addDataField(QStringLiteral("sl"), FieldType::Decimal, 2);
        table.addDataField(QStringLiteral("je"), FieldType::Money)
            ->setDisplayFormat(QStringLiteral("#,##0.00"));
        table.open();
        // Row i holds i pieces and i × 15 tenths of a yuan: row 7 gives 7 and 105 tenths, shown as
        // 10.50.
        for (int i = 1; i <= rows; ++i) {
            table.appendRecord({name(i), QVariant::fromValue(Decimal::fromUnits(i, 0)),
                                QVariant::fromValue(Decimal::fromUnits(i * 15, 1))});
        }
        table.first();
        grid.SetDataSet(&table);
        // The material column counts records in its footer; the pieces and amount columns sum
        // theirs.
        grid.Columns()
            .Add(QStringLiteral("clmc"), QStringLiteral("材料名称"), 120)
            ->Footer()
            ->SetValueType(fvtCount);
        grid.Columns()
            .Add(QStringLiteral("sl"), QStringLiteral("数量"), 60)
            ->Footer()
            ->SetValueType(fvtSum);
        grid.Columns()
            .Add(QStringLiteral("je"), QStringLiteral("金额"), 80)
            ->Footer()
            ->SetValueType(fvtSum);
        // A second, hidden column on clmc, which no printout may show.
        grid.Columns().Add(QStringLiteral("clmc"), QStringLiteral("隐藏"), 50)->SetVisible(false);
        grid.SetFooterRowCount(1);
    }
    // Zero-padded to three digits: 7 gives 钢管007号, and with the closing 号 no name is part of
    // another, which the count of 1 per name relies on.
    static QString name(int i) { return QStringLiteral("钢管%1号").arg(i, 3, 10, QChar(u'0')); }

    MemTable table;
    TQLDBGrid grid;
};

// The statement of the lines, as the statement window prints its grid.
std::unique_ptr<TFormF_print> statementPrinter(Site &site, Lines &lines)
{
    auto printer = std::make_unique<TFormF_print>(*site.data);
    // The name dzd_rept is the key under which ini sections and saved layouts apply to this
    // report.
    printer->SetReportName(QStringLiteral("dzd_rept"));
    printer->SetTitle(QStringLiteral("宏达租赁对账单"));
    printer->LoadGridView(lines.grid);
    return printer;
}

// First band of the kind, or -1 when there is none, which no expected height equals.
double bandHeight(const ReportTemplate &t, BandKind kind)
{
    for (const Band &b : t.bands) {
        if (b.kind == kind)
            return b.height();
    }
    return -1;
}

} // namespace

class TestGridPrinter : public QObject
{
    Q_OBJECT

private slots:
    // A grid of more than one page with its footer, without config_print.ini.
    void printsGridWithFooterAcrossPages()
    {
        Site site;
        Lines lines(80);
        auto statement = statementPrinter(site, lines);
        TFormF_print &printer = *statement;
        QVERIFY(printer.BuildReport());
        // No layout file exists, so the grid's own columns are printed.
        QVERIFY(!printer.UsesDesignedLayout());

        const QString text = site.pdf(printer);
        // Pages in the extracted text are split at form feeds; their number must match the
        // prepared report's.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), printer.Prepared().pageCount());
        QVERIFY(pages.size() >= 2);
        for (int p = 0; p < pages.size(); ++p) {
            const QString &page = pages.at(p);
            // Every page has its own page-of-total line and repeats the column head; the title
            // prints on page 1 only.
            QVERIFY(page.contains(QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages.size())));
            QVERIFY(page.contains(QRegularExpression(QStringLiteral("材料名称\\s+数量\\s+金额"))));
            QCOMPARE(page.contains(QStringLiteral("宏达租赁对账单")), p == 0);
            QVERIFY(!page.contains(QStringLiteral("隐藏")));
        }
        // Each of the 80 names appears once, so no row is lost or doubled at a page break.
        for (int i = 1; i <= 80; ++i)
            QCOMPARE(text.count(Lines::name(i)), 1);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("钢管007号\\s+7\\s+10.50"))));
        // The count footer counts the records; the sums add 1 … 80 pieces at 1.5 yuan.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("小计 80\\s+3240\\s+4,860.00"))),
                 qPrintable(pages.last()));
        // The totals row follows the last record only, not every page.
        QVERIFY(pages.last().contains(QStringLiteral("小计")));
        QVERIFY(!pages.first().contains(QStringLiteral("小计")));
    }

    // Each setting of config_print.ini, and the defaults when the file or a key is missing.
    void settings_data()
    {
        QTest::addColumn<QString>("reportName");
        QTest::addColumn<QString>("section"); // empty: no config_print.ini
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QSizeF>("paper");          // as it lies
        QTest::addColumn<QList<double>>("margins"); // left, top, right, bottom
        QTest::addColumn<QList<double>>("heights"); // title, head row, data row, page foot
        QTest::addColumn<QString>("title");

        const QString name = QStringLiteral("t_rept");
        const QString caller = QStringLiteral("调用者标题");
        const QList<double> fifteen{15, 15, 15, 15};
        const QList<double> zero{0, 0, 0, 0};
        const QList<double> twenty{20, 20, 20, 20};
        const QSizeF a4(210, 297);
        const Keys other{{QStringLiteral("备注"), QStringLiteral("x")}};
        // Without the file: A4, margins 15, heights 20, 5, 5, 5; with the file but not the keys,
        // margins drop to 0 and every height becomes 20.
        QTest::newRow("no file") << name << QString() << Keys() << a4 << fifteen
                                 << QList<double>{20, 5, 5, 5} << caller;
        QTest::newRow("keys missing") << name << name << other << a4 << zero << twenty << caller;
        // Each margin key sets its own side, and fractions such as 12.5 are kept.
        QTest::newRow("margins") << name << name
                                 << Keys{{QStringLiteral("左边距"), QStringLiteral("30")},
                                         {QStringLiteral("右边距"), QStringLiteral("5")},
                                         {QStringLiteral("上边距"), QStringLiteral("12.5")},
                                         {QStringLiteral("下边距"), QStringLiteral("8")}}
                                 << a4 << QList<double>{30, 12.5, 5, 8} << twenty << caller;
        // The paper name is trimmed and read without regard to case; landscape swaps the sides of
        // A3.
        QTest::newRow("A3 landscape") << name << name
                                      << Keys{{QStringLiteral("纸张大小"), QStringLiteral(" a3 ")},
                                              {QStringLiteral("打印方向"), QStringLiteral("横向")}}
                                      << QSizeF(420, 297) << zero << twenty << caller;
        QTest::newRow("custom") << name << name
                                << Keys{{QStringLiteral("纸张大小"), QStringLiteral("自定义")},
                                        {QStringLiteral("纸张宽"), QStringLiteral("200")},
                                        {QStringLiteral("纸张高"), QStringLiteral("100")}}
                                << QSizeF(200, 100) << zero << twenty << caller;
        // A custom paper with zero width is not used; this fixed size comes out instead.
        QTest::newRow("custom zero") << name << name
                                     << Keys{{QStringLiteral("纸张大小"), QStringLiteral("自定义")},
                                             {QStringLiteral("纸张宽"), QStringLiteral("0")}}
                                     << QSizeF(228.94, 161.97) << zero << twenty << caller;
        // An unknown paper name falls back to A4.
        QTest::newRow("other paper")
            << name << name << Keys{{QStringLiteral("纸张大小"), QStringLiteral("B5")}} << a4
            << zero << twenty << caller;
        // A page-foot height of 0 counts as missing and gives 20; the other three take their
        // values.
        QTest::newRow("heights") << name << name
                                 << Keys{{QStringLiteral("表格首部高"), QStringLiteral("30")},
                                         {QStringLiteral("表元格标高"), QStringLiteral("8")},
                                         {QStringLiteral("表元格栏高"), QStringLiteral("6")},
                                         {QStringLiteral("表格尾部高"), QStringLiteral("0")}}
                                 << a4 << zero << QList<double>{30, 8, 6, 20} << caller;
        // A report name with no section of its own, or an empty name, reads the default_rept
        // section.
        QTest::newRow("default section") << QStringLiteral("nope") << QStringLiteral("default_rept")
                                         << Keys{{QStringLiteral("上边距"), QStringLiteral("7")}}
                                         << a4 << QList<double>{0, 7, 0, 0} << twenty << caller;
        QTest::newRow("empty name") << QString() << QStringLiteral("default_rept")
                                    << Keys{{QStringLiteral("左边距"), QStringLiteral("9")}} << a4
                                    << QList<double>{9, 0, 0, 0} << twenty << caller;
        // A title key replaces the caller's title.
        QTest::newRow("title") << name << name
                               << Keys{{QStringLiteral("标题"), QStringLiteral("设定的标题")}} << a4
                               << zero << twenty << QStringLiteral("设定的标题");
    }
    void settings()
    {
        QFETCH(QString, reportName);
        QFETCH(QString, section);
        QFETCH(Keys, keys);
        QFETCH(QSizeF, paper);
        QFETCH(QList<double>, margins);
        QFETCH(QList<double>, heights);
        QFETCH(QString, title);

        Site site;
        // An empty section means no ini file is written at all.
        if (!section.isEmpty())
            site.writeIni(section, keys);
        Lines lines(3);
        TFormF_print printer(*site.data);
        printer.SetReportName(reportName);
        printer.SetTitle(QStringLiteral("调用者标题"));
        printer.LoadGridView(lines.grid);
        QVERIFY(printer.BuildReport());

        const ReportTemplate &t = printer.frReport1().reportTemplate();
        QCOMPARE(t.page.paperSize(), paper);
        const QMarginsF m = t.page.margins;
        QCOMPARE((QList<double>{m.left(), m.top(), m.right(), m.bottom()}), margins);
        QCOMPARE(bandHeight(t, BandKind::Title), heights.at(0));
        QCOMPARE(bandHeight(t, BandKind::PageHeader), heights.at(1));
        QCOMPARE(bandHeight(t, BandKind::Detail), heights.at(2));
        QCOMPARE(bandHeight(t, BandKind::PageFooter), heights.at(3));

        // The table starts at the left margin and fills the width up to the right one.
        const PreparedReport &prepared = printer.Prepared();
        // left starts beyond any page and right at 0, so the first detail cell sets both.
        double left = 1e9, right = 0;
        for (const PreparedRow &row : prepared.pages.first().rows) {
            if (row.band != BandKind::Detail)
                continue;
            for (const PreparedCell &cell : row.cells) {
                left = std::min(left, cell.rect.left());
                right = std::max(right, cell.rect.right());
            }
        }
        // Detail cells must run from the left margin to the paper width less the right margin,
        // within 0.01.
        QVERIFY(qAbs(left - margins.at(0)) < 0.01);
        QVERIFY(qAbs(right - (paper.width() - margins.at(2))) < 0.01);

        const QString text = site.pdf(printer);
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY(text.contains(Lines::name(3)));
    }

    // Without a grid the columns, footers and notes come from config_print.ini: a column of
    // ten fields is skipped, a gap in the numbering ends the list.
    void columnsAndNotesFromIni()
    {
        Site site;
        // Each column entry names its caption, then the bound field in brackets, and may end with
        // a footer expression; the prefixed, upper-case SUM form of the je entry must print like
        // the plain one.
        site.writeIni(
            QStringLiteral("88011"),
            {{QStringLiteral("栏标1"), QStringLiteral("材料名称,宋体,2,9,2,[clmc],宋体,0,9,0,40")},
             {QStringLiteral("栏标2"), QStringLiteral("坏栏,宋体,2,9,2,[clmc],宋体,0,9,0")},
             {QStringLiteral("栏标3"),
              QStringLiteral("件数,宋体,2,9,2,[sl],宋体,0,9,1,20,[sum([sl])]")},
             {QStringLiteral("栏标4"), QStringLiteral("金额,宋体,2,9,2,[frDBDataSet1.\"je\"],宋体,"
                                                      "0,9,1,30,[SUM([frDBDataSet1.\"je\"])]")},
             {QStringLiteral("栏标6"), QStringLiteral("断号后,宋体,2,9,2,[clmc],宋体,0,9,0,40")},
             {QStringLiteral("标注1"), QStringLiteral("单位：[dwmc],宋体,0,0,10,0,12,90,6")},
             {QStringLiteral("标注2"), QStringLiteral("坏注,宋体,x,0,10,100,12,60,6")},
             {QStringLiteral("标注3"), QStringLiteral("电话：[lxdh],宋体,0,1,10,100,12,80,6")},
             {QStringLiteral("尾注1"), QStringLiteral("制表人：[kpr],宋体,0,0,9,0,0,60,5")}});
        Lines lines(4);
        TFormF_print printer(*site.data);
        printer.SetReportName(QStringLiteral("88011"));
        printer.SetTitle(QStringLiteral("丢赔清单"));
        // [dwmc] comes from the caller, [lxdh] and [kpr] from the Site's company phone and login.
        printer.AddVariable(QStringLiteral("dwmc"), QStringLiteral("溪岭建工"));
        // No grid: the table alone, with the ini's columns laid over it.
        printer.SetDataSet(&lines.table);
        QVERIFY(printer.BuildReport());

        const QString text = site.pdf(printer);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("材料名称\\s+件数\\s+金额"))));
        // No rejected entry, raw bracket or dataset prefix may reach the printout.
        for (const char16_t *absent : {u"坏栏", u"断号后", u"坏注", u"[", u"frDBDataSet1"})
            QVERIFY2(!text.contains(QString::fromUtf16(absent)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("丢赔清单")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("钢管004号\\s+4\\s+6"))));
        // Sums over four rows: pieces 1 + 2 + 3 + 4 = 10, amount 10 × 1.5 = 15.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("小计\\s+10\\s+15"))));
        QVERIFY2(text.contains(
                     QRegularExpression(QStringLiteral("单位：溪岭建工\\s+电话：0571-08886666"))),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("制表人：张三")));
    }

    // "表格自动换行" 1 keeps every record's row at "表元格栏高"; any other value, or none,
    // lets a row grow until its whole text shows.
    void rowStretch_data()
    {
        QTest::addColumn<QString>("setting"); // empty: the key is missing
        QTest::addColumn<bool>("stretches");
        QTest::newRow("missing") << QString() << true;
        QTest::newRow("0") << QStringLiteral("0") << true;
        QTest::newRow("1") << QStringLiteral("1") << false;
        QTest::newRow("2") << QStringLiteral("2") << true;
    }
    void rowStretch()
    {
        QFETCH(QString, setting);
        QFETCH(bool, stretches);
        Site site;
        // The second column holds the long remark; data rows are set 6 high.
        Keys keys{{QStringLiteral("栏标1"), QStringLiteral("材料,宋体,2,9,2,[clmc],宋体,0,9,0,30")},
                  {QStringLiteral("栏标2"), QStringLiteral("备注,宋体,2,9,2,[bz],宋体,0,9,0,50")},
                  {QStringLiteral("表元格栏高"), QStringLiteral("6")}};
        if (!setting.isEmpty())
            keys.append({QStringLiteral("表格自动换行"), setting});
        site.writeIni(QStringLiteral("bz_rept"), keys);
        const QString remark = QStringLiteral("本批钢管由甲方自行到仓库提货，损坏部分按合同约定的"
                                              "赔偿标准结算，退场前须清理干净并分类堆放整齐");
        MemTable table;
        table.addDataField(QStringLiteral("clmc"), FieldType::Text, 20);
        table.addDataField(QStringLiteral("bz"), FieldType::Text, 200);
        table.open();
        table.appendRecord({QStringLiteral("GG-48"), remark});
        // A short second record must keep the plain 6 height in every case.
        table.appendRecord({QStringLiteral("扣件"), QStringLiteral("完好")});
        TFormF_print printer(*site.data);
        printer.SetReportName(QStringLiteral("bz_rept"));
        printer.SetDataSet(&table);
        QVERIFY(printer.BuildReport());

        QList<double> heights;
        for (const PreparedRow &row : printer.Prepared().pages.first().rows) {
            if (row.band == BandKind::Detail)
                heights.append(row.height);
        }
        QCOMPARE(heights.size(), 2);
        // Only the remark's row may grow, and only when stretching is on.
        QCOMPARE(heights.at(0) > 6 + 1e-9, stretches);
        QCOMPARE(heights.at(1), 6.0);
        if (stretches) {
            // Every character of the remark, its lines read in order around the material's
            // code beside them.
            QString flat = site.pdf(printer);
            // Removing whitespace, capitals, digits and hyphens drops the line breaks and the code
            // GG-48 that sit between the remark's lines, leaving the remark in one piece.
            flat.remove(QRegularExpression(QStringLiteral("[\\sA-Z0-9-]")));
            QVERIFY2(flat.contains(remark), qPrintable(flat));
        }
    }

    // Header and footer notes whose boxes overlap, or overlap the title, or reach past the
    // right margin, all print: each one set apart from those before it.
    void overlappingNotesAllPrint()
    {
        Site site;
        // Note 3 starts at 170 and is 45 wide, reaching 215, past the 180 between two 15 margins
        // on a 210-wide page.
        site.writeIni(
            QStringLiteral("dzd_rept"),
            {{QStringLiteral("标注1"), QStringLiteral("电话：[lxdh],宋体,0,0,10,0,2,70,6")},
             {QStringLiteral("标注2"), QStringLiteral("审核人：李四,宋体,0,0,10,40,4,60,6")},
             {QStringLiteral("标注3"), QStringLiteral("日期：2012-03-05,宋体,0,1,10,170,12,45,6")},
             {QStringLiteral("尾注1"), QStringLiteral("制表人：[kpr],宋体,0,0,9,0,0,60,5")},
             {QStringLiteral("尾注2"), QStringLiteral("审核人：王五,宋体,0,0,9,30,1,60,5")},
             {QStringLiteral("左边距"), QStringLiteral("15")},
             {QStringLiteral("右边距"), QStringLiteral("15")}});
        Lines lines(3);
        auto statement = statementPrinter(site, lines);
        TFormF_print &printer = *statement;
        QVERIFY(printer.BuildReport());
        const QString text = site.pdf(printer);
        for (const char16_t *note : {u"宏达租赁对账单", u"电话：0571-08886666", u"审核人：李四",
                                     u"日期：2012-03-05", u"制表人：张三", u"审核人：王五"})
            QVERIFY2(text.contains(QString::fromUtf16(note)), qPrintable(text));
        // Nothing of the notes lies outside the margins.
        const QRectF content = printer.Prepared().page.contentRect();
        for (const PreparedPage &page : printer.Prepared().pages) {
            for (const PreparedRow &row : page.rows) {
                for (const PreparedCell &cell : row.cells) {
                    QVERIFY(cell.rect.left() >= content.left() - 1e-6);
                    QVERIFY(cell.rect.right() <= content.right() + 1e-6);
                }
            }
        }
    }

    // A footnote prints in the totals row when no column has a footer.
    void footnoteWithoutFooters()
    {
        Site site;
        // No report name is set later, so the default_rept section supplies the footnote.
        site.writeIni(QStringLiteral("default_rept"),
                      {{QStringLiteral("脚注"), QStringLiteral("以上数据仅供核对")}});
        Lines lines(2);
        // fvtNon on every column leaves no footer values, hence no 小计 row.
        for (int i = 0; i < lines.grid.Columns().Count(); ++i)
            lines.grid.Columns()[i]->Footer()->SetValueType(fvtNon);
        TFormF_print printer(*site.data);
        printer.LoadGridView(lines.grid);
        QVERIFY(printer.BuildReport());
        const QString text = site.pdf(printer);
        QVERIFY(text.contains(QStringLiteral("以上数据仅供核对")));
        QVERIFY(!text.contains(QStringLiteral("小计")));
    }

    void bandedHead()
    {
        Site site;
        Lines lines(2);
        TFormF_print printer(*site.data);
        // One band, 本期发生, over the first two columns; 金额 stays outside every band.
        printer.LoadBandedGridView(lines.grid, {{QStringLiteral("本期发生"), 2}});
        QVERIFY(printer.BuildReport());
        // The band's caption over its two columns; the column outside every band spans both
        // rows of the head.
        const Band &head = printer.frReport1().reportTemplate().bands.at(1);
        QCOMPARE(head.kind, BandKind::PageHeader);
        QCOMPARE(head.rows.size(), 2);
        QCOMPARE(head.rows.at(0).cells.size(), 2);
        QCOMPARE(head.rows.at(0).cells.at(0).text, QStringLiteral("本期发生"));
        QCOMPARE(head.rows.at(0).cells.at(0).colSpan, 2);
        QCOMPARE(head.rows.at(0).cells.at(1).text, QStringLiteral("金额"));
        QCOMPARE(head.rows.at(0).cells.at(1).rowSpan, 2);
        QCOMPARE(head.rows.at(1).cells.size(), 2);
        const QString text = site.pdf(printer);
        for (const char16_t *shown : {u"本期发生", u"材料名称", u"数量", u"金额"})
            QVERIFY(text.contains(QString::fromUtf16(shown)));
    }

    // A layout designed and saved for the report's name replaces the grid's columns; it sees
    // the preset variables and the first value of a variable added twice.
    void designedLayout_data()
    {
        QTest::addColumn<QString>("reportName");
        QTest::addColumn<bool>("designed");
        QTest::newRow("named") << QStringLiteral("dzd_rept") << true;
        QTest::newRow("one character") << QStringLiteral("x") << false;
        QTest::newRow("blank around") << QStringLiteral(" dzd_rept ") << true;
    }
    void designedLayout()
    {
        QFETCH(QString, reportName);
        QFETCH(bool, designed);
        Site site;
        // A title row printing every preset variable plus htbh, and a detail band with one cell
        // per record.
        const QByteArray layout = "qintra-report 1\ncolumns 180\nband title\nrow\n"
                                  "  cell text=\"自设计 [gsmc] [lxdh] [gsdz] [kpr] [htbh]\"\n"
                                  "band detail data=表格数据\nrow\n  cell text=\"行[clmc]\"\nend\n";
        // Written under the trimmed name: the " dzd_rept " row shows the printer trims too, while
        // a one-character name does not use its layout.
        site.writeLayout(reportName.trimmed(), layout);
        Lines lines(3);
        TFormF_print printer(*site.data);
        printer.SetReportName(reportName);
        printer.AddVariable(QStringLiteral("htbh"), QStringLiteral("HT-001"));
        // Added twice; only the first value may print.
        printer.AddVariable(QStringLiteral("htbh"), QStringLiteral("HT-002"));
        printer.LoadGridView(lines.grid);
        QVERIFY(printer.BuildReport());
        QCOMPARE(printer.UsesDesignedLayout(), designed);

        const QString text = site.pdf(printer);
        QCOMPARE(
            text.contains(QStringLiteral("自设计 宏达租赁 0571-08886666 溪岭市望湖区 张三 HT-001")),
            designed);
        QCOMPARE(text.contains(QStringLiteral("行") + Lines::name(2)), designed);
        // A designed layout replaces the grid's columns, so the grid's head caption shows only
        // without one.
        QCOMPARE(text.contains(QStringLiteral("材料名称")), !designed);
        QVERIFY(!text.contains(QStringLiteral("HT-002")));
    }

    // The design command opens the designer on the page the grid gives; once saved, that
    // layout is the report's from then on.
    void designSavesLayout()
    {
        Site site;
        Lines lines(3);
        TFormF_print printer(*site.data);
        printer.SetReportName(QStringLiteral("dzd_rept"));
        printer.SetTitle(QStringLiteral("宏达租赁对账单"));
        printer.LoadGridView(lines.grid);
        QVERIFY(printer.BuildReport());
        QVERIFY(!QFileInfo::exists(printer.LayoutPath()));
        // Design() runs the designer modally and returns only when it closes, so a timer polls
        // every 20 ms for it, then saves and rejects it.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto *designer = qobject_cast<ReportDesigner *>(QApplication::activeModalWidget());
            if (!designer)
                return;
            // Stopped first so the dialog is handled once.
            poll.stop();
            designer->save();
            designer->reject();
        });
        poll.start();
        QVERIFY(printer.Design());
        QVERIFY(QFileInfo::exists(printer.LayoutPath()));

        TFormF_print again(*site.data);
        again.SetReportName(QStringLiteral("dzd_rept"));
        // A new title the saved layout must not show, since it kept the title it was designed
        // with.
        again.SetTitle(QStringLiteral("另一个标题"));
        again.LoadGridView(lines.grid);
        QVERIFY(again.BuildReport());
        QVERIFY(again.UsesDesignedLayout());
        const QString text = site.pdf(again);
        QVERIFY(text.contains(QStringLiteral("宏达租赁对账单")));
        QVERIFY(!text.contains(QStringLiteral("另一个标题")));
        QVERIFY(text.contains(Lines::name(3)));
    }

    void unreadableLayoutIsTold()
    {
        Site site;
        site.writeLayout(QStringLiteral("dzd_rept"), "not a layout\n");
        QStringList told;
        // Every message shown is recorded and answered Ok, so nothing waits for a user.
        Messages::setInterceptor([&told](const Messages::Shown &shown) {
            told.append(shown.text);
            return Messages::Answer::Ok;
        });
        Lines lines(1);
        TFormF_print printer(*site.data);
        printer.SetReportName(QStringLiteral("dzd_rept"));
        printer.LoadGridView(lines.grid);
        const bool built = printer.BuildReport();
        // Removed before any check: a failing QVERIFY returns at once and would leave the
        // interceptor holding a reference to told after it is gone.
        Messages::setInterceptor({});
        // Told, and printed with the page the grid gives.
        QVERIFY(built);
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains(QStringLiteral("grid-dzd_rept.apt")));
        QVERIFY(told.first().endsWith(QStringLiteral("这次按表格本身的格式打印。")));
        QVERIFY(site.pdf(printer).contains(Lines::name(1)));
        // The layout the grid gives stays ready for the designer.
        QVERIFY(!printer.frReport1().reportTemplate().columns.isEmpty());
        // The report's file name equals the layout path, the file that failed to load.
        QCOMPARE(printer.frReport1().fileName(), printer.LayoutPath());
    }

    void variables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        // Login and company values are preset; names are case-sensitive; an unknown name gives an
        // empty value and HasVariable false.
        QTest::newRow("kpr") << QStringLiteral("kpr") << true << QStringLiteral("张三");
        QTest::newRow("gsmc") << QStringLiteral("gsmc") << true << QStringLiteral("宏达租赁");
        QTest::newRow("lxdh") << QStringLiteral("lxdh") << true << QStringLiteral("0571-08886666");
        QTest::newRow("gsdz") << QStringLiteral("gsdz") << true << QStringLiteral("溪岭市望湖区");
        QTest::newRow("first of two")
            << QStringLiteral("tjsj") << true << QStringLiteral("2012-03-01 - 2012-03-31");
        QTest::newRow("case counts") << QStringLiteral("KPR") << false << QString();
        QTest::newRow("unknown") << QStringLiteral("dwmc") << false << QString();
    }
    void variables()
    {
        QFETCH(QString, name);
        QFETCH(bool, present);
        QFETCH(QString, value);
        Site site;
        TFormF_print printer(*site.data);
        printer.AddVariable(QStringLiteral("tjsj"), QStringLiteral("2012-03-01 - 2012-03-31"));
        printer.AddVariable(QStringLiteral("tjsj"), QStringLiteral("other"));
        QCOMPARE(printer.HasVariable(name), present);
        QCOMPARE(printer.GetVariable(name), value);
    }

    void nothingToPrint()
    {
        Site site;
        MemTable table;
        table.addDataField(QStringLiteral("clmc"), FieldType::Text, 20);
        table.open();
        TFormF_print printer(*site.data);
        printer.SetDataSet(&table); // no grid, no columns in config_print.ini
        // An empty table with neither grid nor ini columns leaves nothing to build, and export
        // fails as well.
        QVERIFY(!printer.BuildReport());
        QVERIFY(!printer.ExportPdf(site.dir.filePath(QStringLiteral("none.pdf"))));
    }

    // A paper the printout goes onto in place of the one it was laid out for is told, on the
    // grid printer's own preview as on the numbered templates', and after a paper chosen in
    // "页面设置": the statement's columns on A5 portrait would shrink below 6 pt, so it turns.
    void paperChangeIsTold()
    {
        Site site;
        Lines lines(5);
        auto statement = statementPrinter(site, lines);
        QVERIFY(statement->BuildReport());
        // Collects the text of each message shown while it lives.
        ShownMessages told;
        auto dialog = statement->MakePreview();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCoreApplication::processEvents();
        QVERIFY(told.texts.isEmpty()); // laid out on its own paper: nothing to tell
        // A copy of the prepared report with a notice set, shown in a second preview with the same
        // buttons.
        PreparedReport turned = statement->Prepared();
        turned.notice = QStringLiteral("表格太宽：这次改用A4横向纸打印。");
        ReportPreviewDialog wide(turned, statement->frReport1().previewButtons());
        wide.show();
        // QTRY_COMPARE keeps processing events until the notice arrives or it times out.
        QTRY_COMPARE(told.texts, QStringList{turned.notice});
        wide.close();

        told.texts.clear();
        answerPageSetupWithA5Portrait();
        // With A5 portrait chosen, the page shown becomes A5 landscape and a single message names
        // both papers.
        dialog->action(PreviewButton::PageSetup)->trigger();
        const PageSetup shown = dialog->pageView()->report().page;
        QCOMPARE(pagefit::paperName(shown), QStringLiteral("A5横向"));
        QCOMPARE(told.texts.size(), 1);
        verifyContains(told.texts.first(), {QStringLiteral("A5纵向"), QStringLiteral("A5横向")});
        dialog->close();
    }

    // The preview: "打印预览", maximised, at page width, the pages of the prepared report.
    // With QINTRA_SCREENSHOTS set the preview is saved there as a picture.
    void preview()
    {
        Site site;
        site.writeIni(
            QStringLiteral("dzd_rept"),
            {{QStringLiteral("标注1"), QStringLiteral("单位：[dwmc],宋体,0,0,10,0,12,90,6")},
             {QStringLiteral("尾注1"), QStringLiteral("制表人：[kpr],宋体,0,0,9,0,0,60,5")},
             {QStringLiteral("上边距"), QStringLiteral("15")},
             {QStringLiteral("下边距"), QStringLiteral("15")},
             {QStringLiteral("左边距"), QStringLiteral("20")},
             {QStringLiteral("右边距"), QStringLiteral("15")},
             {QStringLiteral("表格首部高"), QStringLiteral("22")},
             {QStringLiteral("表元格标高"), QStringLiteral("7")},
             {QStringLiteral("表元格栏高"), QStringLiteral("6")},
             {QStringLiteral("表格尾部高"), QStringLiteral("8")}});
        Lines lines(60);
        auto statement = statementPrinter(site, lines);
        TFormF_print &printer = *statement;
        printer.AddVariable(QStringLiteral("dwmc"), QStringLiteral("溪岭建工集团"));
        QVERIFY(printer.BuildReport());
        auto dialog = printer.MakePreview();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("打印预览"));
        QVERIFY(dialog->windowState() & Qt::WindowMaximized);
        QCOMPARE(dialog->pageView()->fit(), ReportPageView::Fit::Width);
        QCOMPARE(dialog->pageView()->report().pageCount(), printer.Prepared().pageCount());
        QVERIFY(dialog->action(PreviewButton::PageSetup)->isEnabled());
        QCOMPARE(dialog->action(PreviewButton::First)->text(), QStringLiteral("第一页"));
        QCOMPARE(dialog->action(PreviewButton::Last)->text(), QStringLiteral("最后一页"));
        QCOMPARE(dialog->action(PreviewButton::Cancel)->text(), QStringLiteral("退出"));
        // The three zoom commands: whole page, page width, the paper's own size.
        const QList<QPair<QString, ReportPageView::Fit>> zooms{
            {QStringLiteral("整页显示"), ReportPageView::Fit::Page},
            {QStringLiteral("页显示"), ReportPageView::Fit::None},
            {QStringLiteral("整屏显示"), ReportPageView::Fit::Width}};
        // Each zoom command is found by caption and must set its fit; 页显示 also shows the paper at
        // zoom 1.0.
        for (const auto &[caption, fit] : zooms) {
            QAction *zoom = nullptr;
            // The last action with the caption wins; a missing caption fails the test.
            for (QAction *a : dialog->findChildren<QAction *>()) {
                if (a->text() == caption)
                    zoom = a;
            }
            QVERIFY2(zoom, qPrintable(caption));
            zoom->trigger();
            QCOMPARE(dialog->pageView()->fit(), fit);
            if (fit == ReportPageView::Fit::None)
                QCOMPARE(dialog->pageView()->zoom(), 1.0);
        }
        dialog->resize(1280, 900);
        dialog->show();
        // The grab needs the window shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QImage shot = dialog->grab().toImage();
        QVERIFY(!shot.isNull());
        const QString folder = qEnvironmentVariable("QINTRA_SCREENSHOTS");
        // With the variable set, the preview and the last page at zoom 1.0 are saved as pictures
        // in that folder.
        if (!folder.isEmpty()) {
            QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("gridprinter-preview.png"))));
            const int last = printer.Prepared().pageCount() - 1;
            QVERIFY(dialog->pageView()->renderPage(last, 1.0).save(
                QDir(folder).filePath(QStringLiteral("gridprinter-lastpage.png"))));
        }
        dialog->close();
    }
};

QINTRA_TEST(TestGridPrinter)
#include "tst_gridprinter.moc"
