/*
 * Drives the by-name batch statement engine through a live appserver for each test backend and
 * checks its rows, summary text, copy into CopiedRows and calls into RecordedReport. Each data
 * function adds one row per backend from TestServer::backends(). Each test fetches that backend's
 * RentCompany from the shared RentServers, builds its own contract and bills, runs the engine
 * through runMarch and compares rows in the statementrowtexts form. Every row uses its own
 * contract number, so rows in one company never see each other's bills. The servers serve every
 * test of the class and are stopped once at the end.
 */
#include "recordedreport.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "statementrowtexts.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;

namespace
{

// The contract is set before the period and Calculate comes last; every test uses this order, and
// every expected row ends by 2024-03-31.
void runMarch(THtzfjs_zfqdC &engine, int ht_bh)
{
    engine.SetContract(ht_bh);
    engine.SetStartDate(rentscenario::start);
    engine.SetEndDate(rentscenario::end);
    engine.Calculate();
}

} // namespace

// The by-name batch statement computed through a real appserver: the hand-worked March
// statements of the lease-out and the sublease contract with the over-return option off
// and on, how each rule folds the days around the period start, the copy into a window's
// table and the report hand-off.
class TestBatchEngine : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    // Runs once, after every row of every test, so all tests share the servers started for the
    // class.
    void cleanupTestCase() { m_servers.stop(); }

    void statement_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<int>("option");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("summary");
        // Each fee is quantity × days × price, rounded to the fen: 525 × 31 × 0.01 = 162.75, -180
        // × 21 × 0.01 = -37.8, -50 × 21 × 0.0075 = -7.875 shown as -7.88, and 10 × 1 × 0.0075 =
        // 0.075 shown as 0.08. The five fees add up to the 163.65 rent total at the start of the
        // summary.
        const QStringList lease{"钢管|2024-03-01|525|||31|0.01|162.75|525|2024-03-31",
                                "钢管|||2024-03-11|-180|21|0.01|-37.8||",
                                "扣件|2024-03-01|200|||31|0.0075|46.5|200|2024-03-31",
                                "扣件|||2024-03-11|-50|21|0.0075|-7.88||",
                                "扣件|2024-03-31|10|||1|0.0075|0.08|10|2024-03-31"};
        const QString leaseSummary = QStringLiteral(
            "租费合计：163.65(元)+上车费：20.50(元)+卸车费：30.00(元)+运费：100.00(元)"
            "+袋费：7.50(元)+维修费:10.00(元)-购买材料：45.00(元)+出售材料：360.00(元)"
            "+丢赔材料价值：16.50(元)+折算差价：12.34(元)-报停费：-8.50(元)"
            "   本期费用合计：666.99(元)");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            QTest::addRow("%s: lease-out", name.constData())
                << b << false << 0 << lease << leaseSummary;
            // The lease-out has no over-return, so turning the option on must leave the rows and
            // the summary unchanged.
            QTest::addRow("%s: lease-out, option on changes nothing", name.constData())
                << b << false << 1 << lease << leaseSummary;
            // What is held at the start is an over-return, charged only with the option.
            QTest::addRow("%s: sublease, option off", name.constData())
                << b << true << 0
                << QStringList{"钢管|||2024-03-01|600|0|0.01|0||",
                               "钢管|||2024-03-11|-60|20|0.01|-12||",
                               "钢管|2024-03-20|300|||12|0.01|36|300|2024-03-31"}
                << QStringLiteral("租费合计：24.00(元)");
            // With the option on, the 600 held at the start is charged -29 days: 600 × -29 × 0.01
            // = -174, and -174 - 12 + 36 = -150. With it off, that row has 0 days and 0 fee, and
            // -60 × 20 × 0.01 = -12 plus 300 × 12 × 0.01 = 36 give 24.
            QTest::addRow("%s: sublease, option on", name.constData())
                << b << true << 1
                << QStringList{"钢管|||2024-03-01|600|-29|0.01|-174||",
                               "钢管|||2024-03-11|-60|20|0.01|-12||",
                               "钢管|2024-03-20|300|||12|0.01|36|300|2024-03-31"}
                << QStringLiteral("租费合计：-150.00(元)");
        }
    }
    void statement()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, sublease);
        QFETCH(int, option);
        QFETCH(QStringList, expected);
        QFETCH(QString, summary);
        RentCompany &company = m_servers.company(backend);
        // The number is built from the sublease flag and the option, so each of a backend's four
        // rows creates a contract of its own in that company.
        const QString htbh = QStringLiteral("C%1%2").arg(sublease).arg(option);
        const int ht = sublease ? rentscenario::sublease(company, htbh).ht_bh
                                : rentscenario::leaseOut(company, htbh).ht_bh;
        THtzfjs_zfqdC engine(company.connection());
        // The option comes straight from the data column, 0 or 1.
        engine.setDeductRentOnExcessReturn(option);
        runMarch(engine, ht);
        QCOMPARE(statementrowtexts::of(engine.rows()), expected);
        // Only the start of the summary is compared, so sublease rows check just the rent total.
        // On failure, the whole text is printed.
        QVERIFY2(engine.GetSummaryText().startsWith(summary), qPrintable(engine.GetSummaryText()));
        // A second Calculate on the same engine must give the same rows. A result that kept the
        // earlier rows and added new ones would fail here.
        engine.Calculate();
        QCOMPARE(statementrowtexts::of(engine.rows()), expected);
    }

    // Issues on 20 and 29 February, a return on the 29th and an issue on 5 March: rule 0
    // keeps the return on the day before the start as a credit, rules 1 and 3 date issues a
    // day later, so the issue of the 29th joins the opening batch.
    void foldingByRule_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<QStringList>("expected");
        // The return of 4 on 29 February runs 32 days to 31 March: -4 × 32 × 0.1 = -12.8. The
        // opening batch of 10 + 5 = 15 gives 15 × 31 × 0.1 = 46.5.
        const QStringList creditFirst{"钢管|||2024-02-29|-4|32|0.1|-12.8||",
                                      "钢管|2024-03-01|15|||31|0.1|46.5|15|2024-03-31"};
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            QTest::addRow("%s: rule 0", name.constData())
                << b << 0
                << (creditFirst + QStringList{"钢管|2024-03-05|3|||27|0.1|8.1|3|2024-03-31"});
            // Rule 1 nets the return into the opening batch, 10 + 5 - 4 = 11 and 11 × 31 × 0.1 =
            // 34.1. It dates the 5 March issue on the 6th: 3 × 26 × 0.1 = 7.8.
            QTest::addRow("%s: rule 1", name.constData())
                << b << 1
                << QStringList{"钢管|2024-03-01|11|||31|0.1|34.1|11|2024-03-31",
                               "钢管|2024-03-06|3|||26|0.1|7.8|3|2024-03-31"};
            QTest::addRow("%s: rule 3", name.constData())
                << b << 3
                << (creditFirst + QStringList{"钢管|2024-03-06|3|||26|0.1|7.8|3|2024-03-31"});
        }
    }
    void foldingByRule()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, jsfs);
        QFETCH(QStringList, expected);
        RentCompany &c = m_servers.company(backend);
        // The rule goes in as the contract's last argument, and the number carries it so each rule
        // row has its own contract.
        const int ht = c.contract(c.customer(QStringLiteral("期初")),
                                  QStringLiteral("CF%1").arg(jsfs), false, jsfs);
        const int tube = c.material(QStringLiteral("钢管"), QStringLiteral("米"));
        // A factor of 1 keeps bill quantities equal to settlement quantities, so the row
        // quantities match the bills.
        const int spec = c.specification(tube, QStringLiteral("Φ48"), dec("1"));
        c.price(ht, tube, dec("0.1"));
        c.bill(StatementBill::Issue, ht, QDate(2024, 2, 20), {{spec, dec("10"), {}}});
        c.bill(StatementBill::Issue, ht, QDate(2024, 2, 29), {{spec, dec("5"), {}}});
        // The return falls on the same day as the second issue, the day before the period starts;
        // this is the case the rules fold differently.
        c.bill(StatementBill::Return, ht, QDate(2024, 2, 29), {{spec, dec("4"), {}}});
        c.bill(StatementBill::Issue, ht, march(5), {{spec, dec("3"), {}}});
        THtzfjs_zfqdC engine(c.connection());
        runMarch(engine, ht);
        QCOMPARE(statementrowtexts::of(engine.rows()), expected);
    }

    // The window's copy carries the fields of the rows, empty ones left out; a date never
    // set is day 0.
    void copyResult_data() { addBackendRows(); }
    void copyResult()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        THtzfjs_zfqdC engine(company.connection());
        runMarch(engine, rentscenario::leaseOut(company, QStringLiteral("CC")).ht_bh);
        CopiedRows copied;
        engine.CopyResultTo(copied);
        // The same five rows as the lease-out statement. Index 3 is the fourth row, the 扣件 return
        // of 50 on 11 March.
        QCOMPARE(copied.rows.size(), 5);
        const QVariantMap credit = copied.rows.at(3);
        QCOMPARE(credit.value("_clmc").toString(), QStringLiteral("扣件"));
        QCOMPARE(credit.value("_slsl").value<Decimal>(), dec("-50"));
        // -50 × 21 × 0.0075 = -7.875, kept to the fen as in the statement row.
        QCOMPARE(credit.value("_fy").value<Decimal>(), dec("-7.88"));
        QCOMPARE(credit.value("_ts").toInt(), 21);
        QCOMPARE(credit.value("_slrq").toDate(), march(11));
        QCOMPARE(credit.value("_flrq").toDate(), QDate(1899, 12, 30));
        // The date also goes in as text in yyyy-MM-dd form.
        QCOMPARE(credit.value("s_slrq").toString(), QStringLiteral("2024-03-11"));
        // A return row has no issue quantity, held quantity or flag, so those keys must be absent
        // rather than present and empty.
        QVERIFY(!credit.contains("_flsl"));
        QVERIFY(!credit.contains("_zcsl"));
        QVERIFY(!credit.contains("flag"));
    }

    void reportHandOff_data() { addBackendRows(); }
    void reportHandOff()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        THtzfjs_zfqdC engine(company.connection());
        RecordedReport report;
        // Before any calculation, previewing must record no call at all.
        engine.PreviewReport(report);
        QVERIFY(report.calls.isEmpty());
        runMarch(engine, rentscenario::leaseOut(company, QStringLiteral("CR")).ht_bh);
        engine.PreviewReport(report);
        // After calculating, the report is cleared first and then previewed with the batch
        // template's number.
        QCOMPARE(report.calls, (QStringList{"clear", "preview 808841"}));
        QCOMPARE(report.dataSet, QStringLiteral("按材料名称料结算"));
        // Fifteen fields, and one table row per statement row.
        QCOMPARE(report.table.fields.size(), 15);
        QCOMPARE(report.table.rows.size(), 5);
        // The remark variable carries the exact summary text, and the contract type matches the
        // lease-out.
        QCOMPARE(report.variables.value("备注").toString(), engine.GetSummaryText());
        QCOMPARE(report.variables.value("合同类型").toString(), QStringLiteral("租出"));
    }

    void noMovements_data() { addBackendRows(); }
    void noMovements()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = m_servers.company(backend);
        THtzfjs_zfqdC engine(c.connection());
        // A contract with no bills at all gives no rows.
        runMarch(engine, c.contract(c.customer(QStringLiteral("空")), "CE", false, 0));
        QVERIFY(engine.rows().isEmpty());
        // With nothing charged, the summary has just the two zero totals and none of the other
        // charges.
        QCOMPARE(engine.GetSummaryText(),
                 QStringLiteral("租费合计：0.00(元)   本期费用合计：0.00(元)"));
    }
};

QINTRA_TEST(TestBatchEngine)
#include "tst_batchengine.moc"
