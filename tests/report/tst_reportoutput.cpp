#include "printeroutput.h"
#include "report.h"
#include "reportfixture.h"
#include "templatereader.h"
#include "testregistry.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using reportfixture::run;

// The sample bill printed to PDF and exported to a spreadsheet, read back by other programs.
class TestReportOutput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_globals.set(QStringLiteral("公司名称"), QStringLiteral("宏达建筑租赁公司"));
        m_globals.set(QStringLiteral("开票人"), QStringLiteral("张三"));
        m_report.setGlobalVariables(&m_globals);
        m_report.setFileName(reportfixture::sampleTemplate());
        QVERIFY(m_report.load());
        reportfixture::fillBill(m_report);
    }

    void pdfReadsBack()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("1003.pdf"));
        QString error;
        QVERIFY2(m_report.exportPdf(pdf, &error), qPrintable(error));
        const QStringList arguments{QStringLiteral("-layout"), pdf, QStringLiteral("-")};
        const QString text = run(QStringLiteral("pdftotext"), arguments);
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 2);
        for (const char16_t *expected :
             {u"宏达建筑租赁公司材料发料单", u"杭州宏达建筑有限公司", u"滨江花园二期",
              u"2012年3月5日", u"重量：3.25 吨", u"开票人：张三", u"扣件小计"}) {
            QVERIFY2(text.contains(QString::fromUtf16(expected)),
                     qPrintable(QString::fromUtf16(expected)));
        }
        // Every line of every material, each once.
        for (const reportfixture::Material &m : reportfixture::materials)
            QCOMPARE(text.count(QString::fromUtf16(m.spec)), m.lines);
        // The group sum of the tubes: 2.5 × (1 + … + 30).
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("钢管小计\\s+465\\s+1,162.50"))));
        QVERIFY(text.contains(QStringLiteral("合计金额（大写）：壹仟柒佰贰拾伍元整")));
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY(pages.at(p).contains(QStringLiteral("第%1页 共2页").arg(p + 1)));
            QVERIFY(pages.at(p).contains(QStringLiteral("序号")));
        }
        QVERIFY(!pages.at(1).contains(QStringLiteral("材料发料单")));
        // The Chinese glyphs come from the embedded CJK font.
        QVERIFY(run(QStringLiteral("pdffonts"), {pdf}).contains(QStringLiteral("NotoSansCJK")));
    }

    // Characters that the CJK font shares with radicals, and digits between Latin letters,
    // are the ones a PDF reader most easily gets wrong: alike whether the preview's "保存"
    // writes the file or the print dialog's "打印到文件".
    void everyCharacterReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("printDialog");
        const QList<std::pair<const char *, QString>> texts{
            {"radicals",
             QStringLiteral("工程 人民币 日期 月份 金额 长度 门 马 贝 见 车 鱼 客户 账户 "
                            "日 月 金 里 至 小 大 二 角 页 工 户")},
            {"latin digits", QStringLiteral("FL201203050001 Φ48×3.5 abc123 12abc")},
            {"punctuation", QStringLiteral("（大写）：壹仟零伍元陆角整，第1页/共2页。")}};
        for (const auto &[name, text] : texts) {
            QTest::addRow("%s, saved", name) << text << false;
            QTest::addRow("%s, printed to a file", name) << text << true;
        }
    }
    void everyCharacterReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(bool, printDialog);
        Report report;
        report.setTemplate(*templatereader::read(
            "qintra-report 1\ncolumns 180\nband title\nrow\ncell text=\"[x]\"\nend\n", nullptr));
        report.setVariable(QStringLiteral("x"), text);
        const QString pdf = m_dir.filePath(QStringLiteral("characters.pdf"));
        QFile::remove(pdf);
        if (printDialog) {
            // What the print dialog leaves the printer set to when "打印到文件(PDF)" is chosen.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            const PreparedReport prepared = report.prepare();
            QVERIFY(reportoutput::print(prepared, printer, 0, prepared.pageCount() - 1));
        } else {
            QVERIFY(report.exportPdf(pdf));
        }
        const QString read = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QCOMPARE(read.trimmed(), text);
    }

    void spreadsheetReadsBack()
    {
        const QString xlsx = m_dir.filePath(QStringLiteral("1003.xlsx"));
        QString error;
        QVERIFY2(m_report.exportXlsx(xlsx, &error), qPrintable(error));
        const QString strings =
            run(QStringLiteral("unzip"),
                {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
        const QString sheet =
            run(QStringLiteral("unzip"),
                {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
        QVERIFY(strings.contains(QStringLiteral("宏达建筑租赁公司材料发料单")));
        QVERIFY(strings.contains(QStringLiteral("钢管小计")));
        QVERIFY(strings.contains(QStringLiteral("壹仟柒佰贰拾伍元整")));
        // Page footers are left out; the page header comes once.
        QVERIFY(!strings.contains(QStringLiteral("本页金额")));
        QVERIFY(sheet.contains(QStringLiteral("<mergeCell ref=\"A1:F1\"/>")));
        // Amounts are numbers the sheet can add up: the tubes' group sum among them.
        QVERIFY(sheet.contains(QStringLiteral("<v>1162.5</v>")));
        const int rows = int(sheet.count(QStringLiteral("<row ")));
        const int lines = reportfixture::lines()->rowCount();
        QCOMPARE(rows, 3 + 1 + lines + 3 * 2 + 2); // title, header, lines, groups, summary
    }

private:
    QTemporaryDir m_dir;
    ReportVariables m_globals;
    Report m_report;
};

QINTRA_TEST(TestReportOutput)
#include "tst_reportoutput.moc"
