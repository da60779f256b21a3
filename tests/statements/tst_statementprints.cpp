#include "bynamestatement.h"
#include "displayformat.h"
#include "enginereport.h"
#include "field.h"
#include "grid.h"
#include "pdfreport.h"
#include "pdftext.h"
#include "printedrows.h"
#include "reportservice.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "statementfixture.h"
#include "testregistry.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The statements printed through their shipped templates and read back from the PDF, and
// the windows on the demonstration company as pictures to look at.
class TestStatementPrints : public QObject
{
    Q_OBJECT

private slots:
    void printed_data();
    void printed();
    void byNameTexts();
    void byNameFeeColumnsAddUp_data() { addBackendRows(); }
    void byNameFeeColumnsAddUp();
    void screenshots();
};

void TestStatementPrints::printed_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("templateNumber");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("totalField"); // the window table's field the printout totals
    const struct {
        const char *windowClass;
        int number;
        const char *material, *total;
    } rows[] = {{"TFormzfqdA", 808802, "钢管", "js_fy"}, {"TFormZfqdC", 808841, "钢管", "_fy"},
                {"TFormZfqdE", 808861, "扣件", "fy"},    {"TFormzfqdF", 808871, "扣件", "fy"},
                {"TFormzfqdJ", 118891, "钢管", "ljfy"},  {"TFormzfqdK", 118891, "扣件", "ljfy"},
                {"TFormzfqdJJ", 118891, "钢管", "ljfy"}, {"TFormZfqdCb", 80884111, "钢管", "_fy"}};
    for (TestServer::Backend b : TestServer::backends())
        for (const auto &r : rows)
            QTest::newRow(qPrintable(TestServer::backendName(b) + u'-' + r.windowClass))
                << b << QString::fromLatin1(r.windowClass) << r.number
                << QString::fromUtf8(r.material) << QString::fromLatin1(r.total);
}

// The printout shows the contract number, a material and the statement's total.
void TestStatementPrints::printed()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, windowClass);
    QFETCH(int, templateNumber);
    QFETCH(QString, material);
    QFETCH(QString, totalField);
    StatementFixture f(backend);
    f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    auto w = f.window(windowClass);
    choose(*w, f.lease.ht_bh);
    w->Run();

    QTemporaryDir dir;
    const QString pdf = dir.filePath("statement.pdf");
    PdfReport report(f.db.data->reports(), pdf);
    w->statementRun().preview(report);
    QCOMPARE(report.number, templateNumber);
    QVERIFY2(report.exported, qPrintable(report.error));
    const QString text = pdfText(pdf);
    const Decimal total = tableSum(w->MemZfd(), totalField);
    QVERIFY(!total.isZero());
    QVERIFY2(text.contains(QStringLiteral("HT2024-031")), qPrintable(text));
    QVERIFY2(text.contains(material), qPrintable(text));
    QVERIFY2(text.contains(displayformat::formatNumber(total, QStringLiteral("#,##0.00"))),
             qPrintable(text));
}

// The statement by material name prints its summary (备注) and its arrears text (应收费) under
// the rows, for the contract last calculated whatever the picker shows since.
void TestStatementPrints::byNameTexts()
{
    StatementFixture f(TestServer::Backend::Sqlite);
    f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    auto w = f.window(QStringLiteral("TFormZfqdCb"));
    choose(*w, f.lease.ht_bh);
    w->Run();
    w->Contract->take({0, QStringLiteral("HT-OTHER"), QStringLiteral("另一客户"),
                       QStringLiteral("另一工程"), QStringLiteral("转租")});

    QTemporaryDir dir;
    const QString pdf = dir.filePath("statement.pdf");
    PdfReport report(f.db.data->reports(), pdf);
    w->statementRun().preview(report);
    QVERIFY2(report.exported, qPrintable(report.error));
    const QString text = pdfText(pdf).simplified().remove(u' ');
    const auto &engine = dynamic_cast<const ByNameStatement &>(w->statementRun().engine());
    QVERIFY(!engine.GetArrearsText().isEmpty());
    for (const QString &expected : {QStringLiteral("HT2024-031"), QStringLiteral("钢管"),
                                    engine.GetSummaryText(), engine.GetArrearsText()})
        QVERIFY2(text.contains(QString(expected).remove(u' ')),
                 qPrintable(expected + u'\n' + text));
    QVERIFY(!text.contains(QStringLiteral("HT-OTHER")));
}

// The statement by material name prints each loss and repair column the window shows, under
// its caption: the printed total row adds up to the period's total under it.
void TestStatementPrints::byNameFeeColumnsAddUp()
{
    QFETCH(TestServer::Backend, backend);
    StatementFixture f(backend);
    f.db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
    auto w = f.window(QStringLiteral("TFormZfqdCb"));
    choose(*w, f.lease.ht_bh);
    w->Run();
    const auto &engine = dynamic_cast<const ByNameStatement &>(w->statementRun().engine());
    QCOMPARE(engine.chargeColumns().size(), 1);
    const QString charge = ByNameStatement::chargeField(engine.chargeColumns().first().bh);
    QCOMPARE(tableSum(w->MemZfd(), charge), Decimal::parse(QStringLiteral("10")).value());

    QTemporaryDir dir;
    PdfReport report(f.db.data->reports(), dir.filePath("byname.pdf"));
    w->statementRun().preview(report);
    QVERIFY2(report.exported, qPrintable(report.error));
    const Report &printed = f.db.data->reports().report();
    const QList<QList<PreparedCell>> head = printedRows(printed, BandKind::PageHeader);
    QVERIFY(!head.isEmpty());
    QCOMPARE(cellTexts(head.first()).last(), engine.chargeColumns().first().caption);
    const QList<QList<PreparedCell>> summary = printedRows(printed, BandKind::Summary);
    QVERIFY(!summary.isEmpty());
    QVERIFY2(cellTexts(summary.first()).contains(QStringLiteral("10.00")),
             qPrintable(cellTexts(summary.first()).join(u'|')));
    // The summary under the rows names the rent and each fee the columns carry, then the
    // period's other items: the printed totals add up to the first part.
    Decimal columnsTotal;
    const QStringList carried{"租费合计", "装卸费", "运费", "袋费", "杂费"};
    QRegularExpressionMatchIterator items =
        QRegularExpression(QStringLiteral("([^+\\-：0-9. ]+)：?(-?[0-9.]+)\\(元\\)"))
            .globalMatch(engine.GetSummaryText());
    while (items.hasNext()) {
        const QRegularExpressionMatch item = items.next();
        if (carried.contains(item.captured(1)))
            columnsTotal += Decimal::parse(item.captured(2)).value();
    }
    QVERIFY2(printedSum(summary.first(), 1, 1000) == columnsTotal,
             qPrintable(cellTexts(summary.first()).join(u'|') + u'\n' + engine.GetSummaryText()));
}

// Windows A, h, E and J on the demonstration lease, saved where QINTRA_SCREENSHOTS says for a
// look by eye.
void TestStatementPrints::screenshots()
{
    const ScreenshotFolder folder;
    ConnectedData db(TestServer::Backend::Sqlite, true);
    ShownMessages messages;
    for (const char *windowClass : {"TFormzfqdA", "TFormzfqdh", "TFormZfqdE", "TFormzfqdJ"}) {
        StatementWindow w(*db.data, *statementWindow(QString::fromLatin1(windowClass)));
        w.resize(1100, 620);
        w.show();
        w.Contract->take({1, QStringLiteral("HT240301001"),
                          QStringLiteral("南京宁泰建工集团有限公司"),
                          QStringLiteral("南京江北新区人才公寓二期工程"), QStringLiteral("租出")});
        w.cxDateEdit1->setDate(QDate(2024, 6, 1));
        w.cxDateEdit2->setDate(QDate(2024, 8, 31));
        w.Run();
        QVERIFY(w.MemZfd().recordCount() > 0);
        QTest::qWait(100);
        QVERIFY(w.grab().save(folder.path() + u'/' + QString::fromLatin1(windowClass) +
                              QStringLiteral(".png")));
    }
    QCOMPARE(messages.texts, QStringList());
}

QINTRA_TEST(TestStatementPrints)
#include "tst_statementprints.moc"
