/*
 * Checks the by-specification settlement rows for March 2024 against hand-worked statements, then
 * runs the two settlement engines through each backend server. rows_data gives each case a
 * sublease flag, a day-count rule index (jsfs), a minimum lease in days, the movements and the
 * expected rows. rows builds the factor table and the period and compares the row texts.
 * throughServer sets up a lease-out contract on a server, checks THtzfjs_zfqdh's rows, summary and
 * copied result, then checks that THtzfjs_zfqdl matches it until a minimum of 10 days is written
 * to the contract. One RentServers instance is shared by every slot and stopped after the last
 * one.
 */
#include "htzfjs_zfqdh.h"
#include "htzfjs_zfqdl.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;

namespace
{

const QString tube = QStringLiteral("钢管");
const QString coupler = QStringLiteral("扣件");

MovementRow openingOf(const QString &clmc, const QString &clgg, const char *qty)
{
    // The opening helper takes no specification, so the specification is set afterwards; the
    // "return of another specification" case uses this for an opening in "B".
    MovementRow m = opening(clmc, march(1), qty, "0");
    m.clgg = clgg;
    return m;
}

// A row as "flrq|flsl|fl_sl|slrq|slsl|sl_sl|ts|fy|ljsl".
QStringList rowTexts(const QList<SettlementRow> &rows)
{
    QStringList out;
    for (const SettlementRow &r : rows)
        out << QStringList{r.flrq,
                           r.flsl.toGeneralString(),
                           r.fl_sl.toGeneralString(),
                           r.slrq,
                           r.slsl.toGeneralString(),
                           r.sl_sl.toGeneralString(),
                           QString::number(r.ts),
                           r.fy.toGeneralString(),
                           r.ljsl.toGeneralString()}
                   .join(u'|');
    return out;
}

} // namespace

// The by-specification settlement statements over March 2024: the rows worked out by hand,
// with and without minimum lease days, and the engines through the server.
class TestSpecSettlementEngine : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    // Stops the servers that throughServer started through m_servers.company.
    void cleanupTestCase() { m_servers.stop(); }

    void rows_data()
    {
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<int>("minDays");
        QTest::addColumn<QList<MovementRow>>("movements");
        QTest::addColumn<QStringList>("expected");
        // Tubes of "A" count 6 metres a piece, couplers of "A" 2 sets.
        QTest::newRow("opening, issue, return and a return of nothing")
            << false << 0 << 0
            << QList<MovementRow>{opening(tube, march(1), "120", "60"), issue(tube, march(5), "30"),
                                  giveBack(tube, march(11), "12"), giveBack(tube, march(12), "0")}
            << QStringList{"2024-03-01(上)|60|10||0|0|31|186|60", "2024-03-05 |30|5||0|0|27|81|90",
                           "|0|0|2024-03-11|-12|-2|21|-25.2|78", "|0|0|2024-03-12|0|0|20|0|78"};
        // On a sublease, the opening lands on the return side with negative signs, and a return
        // lands on the issue side; the running quantity goes -60, then -48.
        QTest::newRow("sublease: taken in on the return side, sent back on the issue side")
            << true << 2 << 0
            << QList<MovementRow>{opening(tube, march(1), "60", "0"),
                                  giveBack(tube, march(11), "12")}
            << QStringList{"|0|0|2024-03-01 (上)|-60|-10|31|-186|-60",
                           "2024-03-11 |12|2||0|0|20|24|-48"};
        // Counts are looked up by material and specification together: 20 couplers / 2 = 10 and 60
        // tubes / 6 = 10, both under "A".
        QTest::newRow("two materials name their specification alike")
            << false << 2 << 0
            << QList<MovementRow>{issue(coupler, march(5), "20"), issue(tube, march(5), "60")}
            << QStringList{"2024-03-05 |20|10||0|0|27|54|20", "2024-03-05 |60|10||0|0|27|162|60"};
        // Rule 2; one material name per pair of movements.
        QTest::newRow("minimum 10, worked example")
            << false << 2 << 10
            << QList<MovementRow>{issue(QStringLiteral("甲"), march(20), "1"),
                                  giveBack(QStringLiteral("甲"), march(25), "1"),
                                  issue(QStringLiteral("乙"), march(25), "1"),
                                  giveBack(QStringLiteral("乙"), march(28), "1"),
                                  issue(QStringLiteral("丙"), march(5), "1"),
                                  giveBack(QStringLiteral("丙"), march(20), "1")}
            << QStringList{"2024-03-20 |1|1||0|0|12|1.2|1", "|0|0|2024-03-25|-1|-1|2|-0.2|0",
                           "2024-03-25 |1|1||0|0|10|1|1",   "|0|0|2024-03-28|-1|-1|0|0|0",
                           "2024-03-05 |1|1||0|0|27|2.7|1", "|0|0|2024-03-20|-1|-1|11|-1.1|0"};
        // The minimum can run past the period: both rows count 40 days, giving 6 × 40 × 0.1 = 24.
        QTest::newRow("minimum 40 over a month: opening and issues raised")
            << false << 0 << 40
            << QList<MovementRow>{opening(tube, march(1), "6", "0"), issue(tube, march(31), "6")}
            << QStringList{"2024-03-01(上)|6|1||0|0|40|24|6", "2024-03-31 |6|1||0|0|40|24|12"};
        QTest::newRow("minimum 10, issue on the last day under rule 3")
            << false << 3 << 10 << QList<MovementRow>{issue(tube, march(31), "6")}
            << QStringList{"2024-03-31 |6|1||0|0|10|6|6"};
        // The issue and return keep their ordinary days, 27 and 16, since the net of 11 days
        // already meets the minimum.
        QTest::newRow("minimum 10, return exactly 10 days after the issue")
            << false << 2 << 10
            << QList<MovementRow>{issue(tube, march(5), "6"), giveBack(tube, march(15), "6")}
            << QStringList{"2024-03-05 |6|1||0|0|27|16.2|6", "|0|0|2024-03-15|-6|-1|16|-9.6|0"};
        // Each return is measured against the issue of its own specification, never against
        // that of another specification or material.
        QTest::newRow("minimum 10, return of another specification")
            << false << 2 << 10
            << QList<MovementRow>{openingOf(tube, QStringLiteral("B"), "6"),
                                  issue(tube, march(20), "6"),
                                  giveBack(tube, march(25), "6", "0.1", QStringLiteral("B"))}
            << QStringList{"2024-03-01(上)|6|6||0|0|31|18.6|6", "2024-03-20 |6|1||0|0|12|7.2|12",
                           "|0|0|2024-03-25|-6|-6|6|-3.6|6"};
        // The tube return has no tube issue to be measured against, so its days are not changed.
        // Its running quantity starts from its own material at -6, not from the couplers' 2.
        QTest::newRow("minimum 10, a material's first record a return")
            << false << 2 << 10
            << QList<MovementRow>{issue(coupler, march(20), "2"), giveBack(tube, march(25), "6")}
            << QStringList{"2024-03-20 |2|1||0|0|12|2.4|2", "|0|0|2024-03-25|-6|-1|6|-3.6|-6"};
        // The take-in is raised to 10 days and the send-back counts none.
        QTest::newRow("minimum 10, sublease")
            << true << 2 << 10
            << QList<MovementRow>{issue(tube, march(25), "6"), giveBack(tube, march(28), "6")}
            << QStringList{"|0|0|2024-03-25 |-6|-1|10|-6|-6", "2024-03-28 |6|1||0|0|0|0|0"};
    }
    void rows()
    {
        QFETCH(bool, sublease);
        QFETCH(int, jsfs);
        QFETCH(int, minDays);
        QFETCH(QList<MovementRow>, movements);
        QFETCH(QStringList, expected);
        // Tube "A" is added twice. The expected counts divide by 6, so the later 4.5 does not take
        // the place of the first factor.
        SpecFactors factors;
        factors.add(coupler, QStringLiteral("A"), dec("2"));
        factors.add(tube, QStringLiteral("A"), dec("6"));
        factors.add(tube, QStringLiteral("A"), dec("4.5"));
        // jsfs indexes the day-count table directly, so every case must use an index that lies
        // inside it.
        const specsettlement::Period period{march(1), march(31),
                                            SpecSettlementStatement::dayCountTable[size_t(jsfs)]};
        QCOMPARE(rowTexts(specsettlement::rows(movements, period, sublease, factors, minDays)),
                 expected);
    }

    // The lease-out scenario of March: the tubes of two specifications, the couplers, a
    // timber without a price; then with a minimum of 10 days.
    void throughServer_data() { addBackendRows(); }
    void throughServer()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = m_servers.company(backend);
        // Another material, entered first, names a specification as the couplers do.
        const int other = c.material(QStringLiteral("连接件"), QStringLiteral("套"));
        c.specification(other, QStringLiteral("直角"), dec("5"));
        const int ht = rentscenario::leaseOut(c, QStringLiteral("H-01")).ht_bh;
        c.price(ht, other, dec("0.01"));

        THtzfjs_zfqdh engine(c.connection());
        engine.SetContract(ht);
        engine.SetStartDate(rentscenario::start);
        engine.SetEndDate(rentscenario::end);
        engine.Calculate();
        // Rule 0: issues counted to the end inclusive, returns from the day after.
        QCOMPARE(rowTexts(engine.rows()), (QStringList{"2024-03-01(上)|480|80||0|0|31|148.8|480",
                                                       "2024-03-01 |45|10||0|0|31|13.95|525",
                                                       "|0|0|2024-03-11|-180|-30|21|-37.8|345",
                                                       "2024-03-01(上)|200|200||0|0|31|46.5|200",
                                                       "|0|0|2024-03-11|-50|-50|21|-7.88|150",
                                                       "2024-03-31 |10|10||0|0|1|0.08|160"}));
        QVERIFY(engine.GetSummaryText().startsWith(QStringLiteral("租费合计：163.65(元)+")));
        CopiedRows copied;
        // The copied row for a return carries slsl, fl_fl and fy but no flsl key.
        engine.CopyResultTo(copied);
        QCOMPARE(copied.rows.size(), 6);
        QCOMPARE(copied.rows[4].value("slsl").toString(), QStringLiteral("-50"));
        QCOMPARE(copied.rows[4].value("fl_fl").toString(), QStringLiteral("0"));
        QCOMPARE(copied.rows[4].value("fy").toString(), QStringLiteral("-7.88"));
        QVERIFY(!copied.rows[4].contains("flsl"));

        THtzfjs_zfqdl minimum(c.connection());
        minimum.SetContract(ht);
        minimum.SetStartDate(rentscenario::start);
        minimum.SetEndDate(rentscenario::end);
        minimum.Calculate();
        // Before any minimum is set on the contract, the minimum-lease engine gives the same rows
        // as the plain one.
        QCOMPARE(minimum.rows(), engine.rows());
        // The minimum is written straight into htkzb; the second Calculate picks it up, so the
        // engine reads it again on each calculation.
        c.connection().exec(QStringLiteral("update htkzb set zlztts=10 where ht_bh=:h"),
                            {{"h", ht}});
        minimum.Calculate();
        // The couplers issued on the last day count 10 days; the returns lie 10 days after
        // the opening and keep their days.
        QCOMPARE(minimum.rows()[5].ts, 10);
        QCOMPARE(minimum.rows()[4].ts, 21);
        // The last-day issue goes from 1 to 10 days: 10 × 0.0075 × 9 = 0.675 more rent.
        QCOMPARE(minimum.rentTotal(), engine.rentTotal() + dec("0.675"));
    }
};

QINTRA_TEST(TestSpecSettlementEngine)
#include "tst_specsettlementengine.moc"
