#include "clock.h"
#include "grid.h"
#include "marchperiod.h"
#include "pdftext.h"
#include "purchasesalelines.h"
#include "reportfixture.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "testregistry.h"

#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Each contract's trades in March 2026, one case a contract: L-1 buys and sells the same,
// L-2 sells two specifications at one price and one at another, S-1 (a sublease) sells with
// a factor of seven places and a price that ties at the fourth place.
struct TradeServer : ReportServer {
    explicit TradeServer(TestServer::Backend backend) : ReportServer(backend)
    {
        trade("gmrkd", "GM-1", lease, march1, {{tube25, "10", "4"}});
        trade("csdzz", "CS-1", lease, march31, {{tube25, "10", "4"}});
        trade("csdzz", "CS-APRIL", lease, QDate(2026, 4, 1), {{tube25, "10", "4"}});
        trade("csdzz", "CS-2", otherLease, QDate(2026, 3, 10),
              {{tube6, "10", "2"}, {tube3, "5", "2"}, {tube6, "1", "3"}});
        trade("tpdzz", "TP-2", otherLease, QDate(2026, 3, 12), {{tube6, "5", "18"}});
        trade("csdzz", "CS-3", sublease, QDate(2026, 3, 5),
              {{fine, "98765.4321", "0.37"}, {half, "2", "1"}});
        trade("csdzz", "CS-NONE", 0, QDate(2026, 3, 5), {{tube6, "1", "1"}});
    }
};

// The rows shown, each as "number|material|kind|unit|quantity|price|subtotal".
QStringList shownRows(DataSet &rows)
{
    QStringList out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        QStringList cells;
        for (const char *f : {"djbh", "clmc", "lx", "jsdw"})
            cells << rows.fieldByName(f)->asString();
        for (const char *f : {"sl", "dj", "hj"})
            cells << rows.fieldByName(f)->asDecimal().normalized().toString();
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

class TestPurchaseSaleLines : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 18), QTime(9, 0))); }
    void cleanup() { Clock::setFixed({}); }

    void lines_data();
    void lines();
    void printout();
    void screenshot();

private:
    ServersByBackend<TradeServer> m_servers;
};

void TestPurchaseSaleLines::lines_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("contract");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("footer");
    const struct {
        const char *contract;
        QStringList rows;
        const char *footer;
    } cases[] = {
        // A purchase counts against the sale of the same: a total of 0.
        {"L-1", {"GM-1|钢管|买进|米|-25|4|-100", "CS-1|钢管|卖出|米|25|4|100"}, "合计：0.00"},
        // 10 × 6 + 5 × 3 at one price make one row; the other price its own.
        {"L-2",
         {"CS-2|钢管|卖出|米|75|2|150", "CS-2|钢管|卖出|米|6|3|18", "TP-2|钢管|丢赔|米|30|18|540"},
         "合计：708.00"},
        // 98765.4321 × 1.2345678 exactly, and 2 × 0.617225 × 1 = 1.23445 to even: 1.2344; the
        // materials in pinyin order.
        {"S-1",
         {"CS-3|钢管|卖出|米|121932.62222374638|0.37|45115.0702",
          "CS-3|扣件|卖出|套|1.23445|1|1.2344"},
         "合计：45,116.30"},
    };
    for (TestServer::Backend backend : TestServer::backends())
        for (const auto &c : cases)
            QTest::newRow(qPrintable(TestServer::backendName(backend) + ": " + c.contract))
                << backend << QString::fromLatin1(c.contract) << c.rows
                << QString::fromUtf8(c.footer);
}

void TestPurchaseSaleLines::lines()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, contract);
    QFETCH(QStringList, rows);
    QFETCH(QString, footer);
    TradeServer &db = m_servers.of(backend);
    TFormXlclfqd w(*db.data);
    const qint64 key =
        db.scalar("select ht_bh from htkzb where htbh=:n", {{"n", contract}}).toLongLong();
    w.Contract->take({int(key), contract, QString(), QString(), QString()});
    ShownMessages boxes;
    w.Run();
    QCOMPARE(shownRows(w.ListQuery()), rows);
    QCOMPARE(w.FooterText(), footer);
    QVERIFY(boxes.texts.isEmpty());
}

// 88851 printed to PDF with the variables and rows the window hands over.
void TestPurchaseSaleLines::printout()
{
    TradeServer &db = m_servers.of(TestServer::Backend::Sqlite);
    // The folder holds no template: the missing one is told (and answered here), and what the
    // window handed over stays in the report for this test to print.
    ShownMessages boxes;
    QTemporaryDir noTemplates;
    db.data->setReportDir(noTemplates.path() + u'/');
    ShownReports previews; // stands in for the preview of the shipped layout
    TFormXlclfqd w(*db.data);
    w.Contract->take({int(db.otherLease), "L-2", "江北路桥", "L-2工程", "租出"});
    w.Run();
    w.Print();
    Report &report = db.data->ACReport();
    report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/88851.apt"));
    QVERIFY2(report.load(), qPrintable(report.lastError()));
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("88851.pdf"));
    QString error;
    QVERIFY2(report.exportPdf(pdf, &error), qPrintable(error));
    const QString text = pdfText(pdf);
    for (const char *expected :
         {"购买、丢赔材料清单", "单位名称：江北路桥", "合同编号：L-2（租出）", "L-2工程",
          "2026-03-01 至 2026-03-31", "CS-2", "TP-2", "丢赔", "150.00", "540.00", "708.00"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void TestPurchaseSaleLines::screenshot()
{
    const ScreenshotFolder dir;
    ConnectedData db(TestServer::Backend::Sqlite, true);
    TFormXlclfqd w(*db.data);
    w.Contract->take(
        {1, "HT240301001", "南京宁泰建工集团有限公司", "南京江北新区人才公寓二期工程", "租出"});
    w.StartBox->setDate(QDate(2024, 3, 1));
    w.EndBox->setDate(QDate(2024, 6, 30));
    w.resize(1000, 420);
    w.show();
    w.Run();
    QTest::qWait(100);
    QVERIFY(w.grab().save(dir.path() + "/purchasesalelines.png"));
}

QINTRA_TEST(TestPurchaseSaleLines)
#include "tst_purchasesalelines.moc"
