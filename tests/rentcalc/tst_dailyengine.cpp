/*
 * Runs the two daily accumulation statement engines, E and F, through a live appserver for each
 * backend, and checks rows, summaries, rent totals, copies into CopiedRows, the printed
 * ResultTable and the calls RecordedReport records. engineOf returns either engine as a
 * DailyAccumulationStatement, so every test runs the same code with the variant as a data column.
 * Each row creates its own contract in its backend's company and calculates with runMarch. The
 * money figures must match between E and F, while labels, dates and copied value types differ.
 */
#include "htzfjs_zfqde.h"
#include "htzfjs_zfqdf.h"
#include "recordedreport.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "rowcontract.h"
#include "statementrowtexts.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;
using dailyaccumulation::Variant;

namespace
{

std::unique_ptr<DailyAccumulationStatement> engineOf(Variant variant, RemoteConnection &c)
{
    // Any variant other than E yields an F engine.
    if (variant == Variant::E)
        return std::make_unique<THtzfjs_zfqdE>(c);
    return std::make_unique<THtzfjs_zfqdF>(c);
}

void runMarch(DailyAccumulationStatement &engine, int ht_bh)
{
    // Contract, then period, then Calculate, the same order the batch engine tests use.
    engine.SetContract(ht_bh);
    engine.SetStartDate(rentscenario::start);
    engine.SetEndDate(rentscenario::end);
    engine.Calculate();
}

// The lease-out charges after the rent total, shared by the E and F summaries.
const QString leaseCharges =
    QStringLiteral("+上车费：20.50(元)+卸车费：30.00(元)+运费：100.00(元)+袋费：7.50(元)"
                   "+维修费:10.00(元)-购买材料：45.00(元)+出售材料：360.00(元)"
                   "+丢赔材料价值：16.50(元)+折算差价：12.34(元)-报停费：-8.50(元)");

} // namespace

// Registering Variant lets it be a QTest data column.
Q_DECLARE_METATYPE(Variant)

// The daily accumulation statements computed through a real appserver: the hand-worked
// March statements of the lease-out and the sublease contract, returns of two kinds on one
// day, the copy into a window's table and the report hand-off.
class TestDailyEngine : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void statement_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("summary");
        // 480 × 31 × 0.01 = 148.8 plus 45 × 31 × 0.01 = 13.95 make the 525 of the batch statement
        // in two rows. Together with -37.8, 46.5, -7.88 and 0.08, the rent total is 163.65.
        const QString leaseSummary = QStringLiteral("租费合计：163.65(元)") + leaseCharges +
                                     QStringLiteral("   本期费用合计：666.99(元)");
        // -600 × 31 × 0.01 = -186, -60 × 21 × 0.01 = -12.6 and 300 × 10 × 0.01 = 30 sum to -168.6.
        const QString subleaseRent = QStringLiteral("租费合计：-168.60(元)");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            // The running quantity carries on from row to row within a material: 480, 525, 345 for
            // 钢管 and 200, 150, 160 for 扣件.
            QTest::addRow("%s: E, lease-out", name.constData())
                << b << Variant::E << false
                << QStringList{"钢管|发料|2024-03-01(上)|480||480|31|148.8|2024-03-01||2024-03-01",
                               "钢管|发料|2024-03-01 |45||525|31|13.95|2024-02-29||2024-02-29",
                               "钢管|丢赔|2024-03-11||-180|345|21|-37.8|2024-02-29||2024-02-29",
                               "扣件|发料|2024-03-01(上)|200||200|31|46.5|2024-03-01||2024-03-01",
                               "扣件|丢赔|2024-03-11||-50|150|21|-7.88|2024-02-29||2024-02-29",
                               "扣件|发料|2024-03-31 |10||160|1|0.08|2024-02-29||2024-02-29"}
                << leaseSummary;
            // F leaves the kind field empty and dates every row up to 2024-03-31, with the same
            // quantities and fees as E.
            QTest::addRow("%s: F, lease-out", name.constData())
                << b << Variant::F << false
                << QStringList{"钢管||2024-03-01(上)|480||480|31|148.8|2024-03-01|2024-03-31 "
                               "|2024-03-01",
                               "钢管||2024-03-01 |45||525|31|13.95|2024-03-01 |2024-03-31 "
                               "|2024-02-29",
                               "钢管||2024-03-11||-180|345|21|-37.8|2024-03-11|2024-03-31 "
                               "|2024-02-29",
                               "扣件||2024-03-01(上)|200||200|31|46.5|2024-03-01|2024-03-31 "
                               "|2024-03-01",
                               "扣件||2024-03-11||-50|150|21|-7.88|2024-03-11|2024-03-31 "
                               "|2024-02-29",
                               "扣件||2024-03-31 |10||160|1|0.08|2024-03-31 |2024-03-31 "
                               "|2024-02-29"}
                << leaseSummary;
            QTest::addRow("%s: E, sublease", name.constData())
                << b << Variant::E << true
                << QStringList{"钢管|出库|2024-03-01(上)|-600||-600|31|-186|2024-03-01||2024-03-01",
                               "钢管|入库|2024-03-11||-60|-660|21|-12.6|||",
                               "钢管|出库|2024-03-21 |300||-360|10|30|2024-02-29||2024-02-29"}
                << subleaseRent;
            // The running quantity of the sublease goes -600, -660, -360, with the same fees in E
            // and F.
            QTest::addRow("%s: F, sublease", name.constData())
                << b << Variant::F << true
                << QStringList{"钢管||2024-03-01(上)||-600|-600|31|-186|2024-03-01|2024-03-31 "
                               "|2024-03-01",
                               "钢管||2024-03-11 ||-60|-660|21|-12.6|2024-03-11 |2024-03-31 "
                               "|2024-02-29",
                               "钢管||2024-03-21|300||-360|10|30|2024-03-21|2024-03-31 |"}
                << subleaseRent;
        }
    }

    void statement()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Variant, variant);
        QFETCH(bool, sublease);
        QFETCH(QStringList, expected);
        QFETCH(QString, summary);
        RentCompany &company = m_servers.company(backend);
        // The number joins the variant and the sublease flag, so each of a backend's four rows
        // creates its own contract.
        const QString htbh = QStringLiteral("D%1%2").arg(int(variant)).arg(sublease);
        const int ht = sublease ? rentscenario::sublease(company, htbh).ht_bh
                                : rentscenario::leaseOut(company, htbh).ht_bh;
        auto engine = engineOf(variant, company.connection());
        runMarch(*engine, ht);
        QCOMPARE(statementrowtexts::of(engine->rows()), expected);
        QVERIFY2(engine->GetSummaryText().startsWith(summary),
                 qPrintable(engine->GetSummaryText()));
        // The contract type text follows the kind of contract the row created.
        QCOMPARE(engine->contractType(),
                 sublease ? QStringLiteral("转租") : QStringLiteral("租出"));
        // A second calculation starts from nothing.
        engine->Calculate();
        QCOMPARE(statementrowtexts::of(engine->rows()), expected);
    }

    // An ordinary return and a loss compensation of one material on one day: E shows each
    // by its kind, F one row with their sum.
    void returnsOfTwoKinds_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QStringList>("expected");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            // E: 30 × 30 × 0.01 = 9, -6 × 22 × 0.01 = -1.32 and -4 × 22 × 0.01 = -0.88.
            QTest::addRow("%s: E", name.constData())
                << b << Variant::E
                << QStringList{"钢管|发料|2024-03-02 |30||30|30|9|2024-03-02||2024-03-02",
                               "钢管|丢赔|2024-03-10||-6|24|22|-1.32|2024-03-02||2024-03-02",
                               "钢管|收料|2024-03-10||-4|20|22|-0.88|2024-03-02||2024-03-02"};
            // F merges the day's returns: -10 × 22 × 0.01 = -2.2.
            QTest::addRow("%s: F", name.constData())
                << b << Variant::F
                << QStringList{
                       "钢管||2024-03-02 |30||30|30|9|2024-03-02 |2024-03-31 |2024-03-02",
                       "钢管||2024-03-10||-10|20|22|-2.2|2024-03-10|2024-03-31 |2024-03-02"};
        }
    }
    void returnsOfTwoKinds()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Variant, variant);
        QFETCH(QStringList, expected);
        RentCompany &c = m_servers.company(backend);
        const int ht = c.contract(c.customer(QStringLiteral("两种退还")),
                                  QStringLiteral("K%1").arg(int(variant)), false, 0);
        const int tube = c.material(QStringLiteral("钢管"), QStringLiteral("米"));
        // Two specifications of one name on one day make one row in settlement units.
        const int thick = c.specification(tube, QStringLiteral("Φ48×3.5"), dec("2"));
        const int thin = c.specification(tube, QStringLiteral("Φ48×3.0"), dec("1"));
        c.price(ht, tube, dec("0.01"));
        c.bill(StatementBill::Issue, ht, march(2), {{thick, dec("10"), {}}, {thin, dec("10"), {}}});
        // Two of the thick tube, 2 × 2 = 4 units, are returned with last argument 0 and show in E
        // as 收料.
        c.bill(StatementBill::Return, ht, march(10), {{thick, dec("2"), {}}}, {}, 0);
        // Six of the thin tube are returned with last argument 1 and show in E as 丢赔.
        c.bill(StatementBill::Return, ht, march(10), {{thin, dec("6"), {}}}, {}, 1);
        auto engine = engineOf(variant, c.connection());
        runMarch(*engine, ht);
        QCOMPARE(statementrowtexts::of(engine->rows()), expected);
        // 9 - 1.32 - 0.88 and 9 - 2.2 both give 6.8, so splitting or merging the returns does not
        // change the total.
        QCOMPARE(engine->rentTotal(), dec("6.8"));
    }

    // The window's copy: quantities and prices as rounded general texts when not 0, the
    // amount to the fen; E keeps the quantity out as a number, F as a text.
    void copyResult_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<QVariantMap>("expected");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            // Row 4 is the fifth row, the 扣件 return: 200 - 50 = 150 held, -7.875 kept to the fen
            // as -7.88, and the days as an int.
            QTest::addRow("%s: E", name.constData())
                << b << Variant::E << QVariantMap{{"clmc", "扣件"},
                                                  {"jsdw", "套"},
                                                  {"sfrq", "2024-03-11"},
                                                  {"slsl", "-50"},
                                                  {"zjjg", "0.0075"},
                                                  {"ts", 21},
                                                  {"fy", "-7.88"},
                                                  {"sflx", "丢赔"},
                                                  {"zzsl", QVariant::fromValue(dec("150"))}};
            // F has no kind field and adds the q and z dates; z keeps its trailing space as in the
            // row texts.
            QTest::addRow("%s: F", name.constData())
                << b << Variant::F
                << QVariantMap{{"clmc", "扣件"}, {"jsdw", "套"},      {"sfrq", "2024-03-11"},
                               {"slsl", "-50"},  {"zjjg", "0.0075"},  {"ts", 21},
                               {"fy", "-7.88"},  {"q", "2024-03-11"}, {"z", "2024-03-31 "},
                               {"zzsl", "150"}};
        }
    }
    void copyResult()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Variant, variant);
        QFETCH(QVariantMap, expected);
        RentCompany &company = m_servers.company(backend);
        auto engine = engineOf(variant, company.connection());
        runMarch(*engine,
                 rentscenario::leaseOut(company, QStringLiteral("DC%1").arg(int(variant))).ht_bh);
        CopiedRows copied;
        engine->CopyResultTo(copied);
        // One copied map for each engine row.
        QCOMPARE(copied.rows.size(), engine->rows().size());
        QCOMPARE(copied.rows.at(4), expected);
    }

    // Every quantity the statements show is shown to four places, the quantity out too, in the
    // window's table (E's as a number, F's as a text) and in the printout alike, whatever places
    // the factors give it; the quantity out goes on from the unrounded figure (-387.333278 and
    // then 16.333331 out show -387.3333 and -370.9999). Rows as "flsl|slsl|zzsl".
    void quantitiesShownToFourPlaces_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<bool>("sixPlaces");
        QTest::addColumn<QStringList>("expected");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            for (Variant v : {Variant::E, Variant::F}) {
                const char *variant = v == Variant::E ? "E" : "F";
                QTest::addRow("%s: %s, five places", name.constData(), variant)
                    << b << v << false << QStringList{"30.0002||30.0002", "|-6|24.0001"};
                QTest::addRow("%s: %s, six places", name.constData(), variant)
                    << b << v << true << QStringList{"|-387.3333|-387.3333", "16.3333||-370.9999"};
            }
        }
    }
    void quantitiesShownToFourPlaces()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Variant, variant);
        QFETCH(bool, sixPlaces);
        QFETCH(QStringList, expected);
        RentCompany &company = m_servers.company(backend);
        auto engine = engineOf(variant, company.connection());
        // The row picks the scenario function, and rowContractNumber supplies the contract number.
        const auto contract = sixPlaces ? rentscenario::sixPlaces : rentscenario::fivePlaces;
        runMarch(*engine, contract(company, rowContractNumber()).ht_bh);
        CopiedRows copied;
        engine->CopyResultTo(copied);
        const ResultTable printed = engine->resultTable();
        // The printed table's quantity-out column is found by its field name and read for every
        // row below.
        const qsizetype out = printed.fields.indexOf(QStringLiteral("ZZsl"));
        QCOMPARE(copied.rows.size(), expected.size());
        QStringList shown;
        for (int r = 0; r < expected.size(); ++r) {
            const QVariantMap &row = copied.rows.at(r);
            const QVariant zzsl = row.value(QStringLiteral("zzsl"));
            // E copies the quantity out as a number, F as a text.
            QCOMPARE(zzsl.metaType() == QMetaType::fromType<Decimal>(), variant == Variant::E);
            const QString outText =
                variant == Variant::E ? zzsl.value<Decimal>().toGeneralString() : zzsl.toString();
            shown << QStringList{row.value(QStringLiteral("flsl")).toString(),
                                 row.value(QStringLiteral("slsl")).toString(), outText}
                         .join(u'|');
            // The printed value must equal the copied text parsed back, so the window and the
            // printout show the same four places.
            QCOMPARE(printed.rows.at(r).at(out).value<Decimal>(), *Decimal::parse(outText));
        }
        QCOMPARE(shown, expected);
    }

    // Preview and print wait for a calculation, design does not; each variant has its own
    // template and data set.
    void reportHandOff_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Variant>("variant");
        QTest::addColumn<int>("templateNumber");
        QTest::addColumn<QString>("dataSet");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            QTest::addRow("%s: E", name.constData())
                << b << Variant::E << 808861 << QStringLiteral("按日累计法A");
            QTest::addRow("%s: F", name.constData())
                << b << Variant::F << 808871 << QStringLiteral("按日累计法B");
        }
    }
    void reportHandOff()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Variant, variant);
        QFETCH(int, templateNumber);
        QFETCH(QString, dataSet);
        RentCompany &company = m_servers.company(backend);
        auto engine = engineOf(variant, company.connection());
        RecordedReport report;
        // Before a calculation, neither preview nor print may record a call.
        engine->PreviewReport(report);
        engine->PrintReport(report);
        QVERIFY(report.calls.isEmpty());
        // Design works without a calculation and names the variant's template in its last call.
        engine->DesignReport(report);
        QCOMPARE(report.calls.last(), QStringLiteral("design %1").arg(templateNumber));
        runMarch(*engine,
                 rentscenario::leaseOut(company, QStringLiteral("DR%1").arg(int(variant))).ht_bh);
        // The report is reset so that only the calls from print are compared.
        report = RecordedReport();
        engine->PrintReport(report);
        QCOMPARE(report.calls,
                 (QStringList{"clear", QStringLiteral("print %1").arg(templateNumber)}));
        QCOMPARE(report.dataSet, dataSet);
        // The printed table has one row for each engine row, and the remark variable carries the
        // summary text.
        QCOMPARE(report.table.rows.size(), engine->rows().size());
        QCOMPARE(report.variables.value("备注").toString(), engine->GetSummaryText());
        QCOMPARE(report.variables.value("单位名称").toString(),
                 QStringLiteral("杭州宏达建筑有限公司"));
    }
};

QINTRA_TEST(TestDailyEngine)
#include "tst_dailyengine.moc"
