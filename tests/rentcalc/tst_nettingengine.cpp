/*
 * Runs the monthly netting statements J, K and JJ against a real appserver on each backend and
 * compares their rows, as nettingTexts strings, with hand-worked lists. A contract comes from
 * rentscenario or is built in the slot, receipts go into the jf table, and each statement gets the
 * connection and an arrears ledger factory, most often from a TableLedger of set months and
 * late-fee terms. A statement is given contract, start and end before Calculate, as run() does,
 * and only then are its rows, totals, copy or report read. The other slots single out one rule
 * each: same-day and last-day rows, a missing header, cycle and rate limits, a contract minimum,
 * price periods, copying and the report.
 */
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "htzfjs_zfqdj.h"
#include "htzfjs_zfqdjj.h"
#include "htzfjs_zfqdk.h"
#include "nettingcases.h"
#include "recordedreport.h"
#include "remoteconnection.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "rowcontract.h"
#include "tableledger.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>

using namespace rentcases;

namespace
{

// The hand-worked March statement of the lease-out scenario (rule 0): rent rows in date
// order, its charges, what is lent out, the subtotals and the other items.
const QStringList leaseRent{
    "1.发料|钢管|2024-03-01(上)|480|31|148.8|148.8", "1.发料|扣件|2024-03-01(上)|200|31|46.5|46.5",
    "1.发料|钢管|2024-03-01 |45|31|13.95|13.95",     "2.收料|钢管|2024-03-11|-180|21|-37.8|-37.8",
    "2.收料|扣件|2024-03-11|-50|21|-7.88|-7.88",     "1.发料|扣件|2024-03-31 |10|1|0.08|0.08"};
// Each rent row reads item|material|date|quantity|days|fee|running fee, the fee being quantity ×
// days × price rounded to the fen: −50 × 21 × 0.0075 = −7.875 shows −7.88. The subtotals sum those
// rows, 钢管 148.8 + 13.95 − 37.8 = 124.95 and 扣件 46.5 − 7.88 + 0.08 = 38.7, and 累计出借 nets the
// quantities, 480 + 45 − 180 = 345 for 钢管.
const QStringList leaseFees{"3.杂费|钢管弯曲||2||10|10",
                            "4.杂费|袋费||5||7.5|7.5",
                            "5.杂费|上车费||||20.5|20.5",
                            "5.杂费|运费||||100|100",
                            "5.杂费|卸车费||||30|30",
                            "9.累计出借|钢管||345||0|0",
                            "9.累计出借|扣件||160||0|0",
                            "9.累计出借|木方||5||0|0",
                            "8.小计|钢管租费||||124.95|0",
                            "8.小计|扣件租费||||38.7|0",
                            "8.小计|维修费||||10|0",
                            "6.其它|买进扣件||||-45|-45",
                            "6.其它|卖出钢管||||360|360",
                            "6.其它|丢赔：扣件||||16.5|16.5",
                            "6.其它|材料结管费||||12.34|12.34",
                            "6.其它|材料报停费||||-8.5|-8.5"};
// The sublease scenario (rule 2): material taken in negative, sent back positive; loss
// charges on material sent back reduce the charges, bags and freight of both ways add up.
const QStringList subleaseRows{"1.收料|钢管|2024-03-01(上)|-600|31|-186|-186",
                               "1.收料|钢管|2024-03-11 |-60|21|-12.6|-12.6",
                               "2.发料|钢管|2024-03-21 |300|10|30|30",
                               "3.杂费|钢管弯曲||-1||-5|-5",
                               "4.杂费|袋费||4||6|6",
                               "5.杂费|上车费||||10|10",
                               "5.杂费|运费||||90|90",
                               "9.累计出借|钢管||-360||0|0",
                               "8.小计|钢管租费||||-168.6|0",
                               "8.小计|维修费||||-5|0",
                               "6.其它|买进钢管||||-120|-120"};
// Item label of every arrears summary row; tests pick out summary rows by it.
const QString summaryXm = QStringLiteral("9.合同发生租费汇总");

// Monthly cycles from the first bill (10 February), due on the 10th, 0.001 a day; February
// charges 100 and March 200.
TableLedger scenarioLedger()
{
    TableLedger l;
    latefeewalk::Terms t;
    t.firstCycleStart = QDate(2024, 2, 10);
    t.cycleMonths = 1;
    t.dailyRate = dec("0.001");
    t.dueDay = 10;
    // terms is optional: contractWithoutHeader resets it to leave the ledger with no late-fee
    // terms, and other slots change single fields through it.
    l.terms = t;
    l.set(2024, 2, dec("100"));
    l.set(2024, 3, dec("200"));
    return l;
}

// Writes one row to the jf receipts table; going by scenarioReceipts, fy_lx 1 is rent and 2 a
// deposit, szfs 1 a receipt and 2 money paid back.
void receipt(RentCompany &company, int ht_bh, const QDate &jfrq, int fy_lx, int szfs,
             const char *fy)
{
    company.insert(QStringLiteral("jf"), {{"ht_bh", ht_bh},
                                          {"jfrq", jfrq},
                                          {"fy_lx", fy_lx},
                                          {"szfs", szfs},
                                          {"fy", QVariant::fromValue(dec(fy))}});
}

// Rent receipts of 150 on 21 March and 20 paid back on 31 March; a deposit and a receipt
// after the period end that the summary leaves out.
void scenarioReceipts(RentCompany &company, int ht_bh)
{
    receipt(company, ht_bh, QDate(2024, 3, 21), 1, 1, "150");
    // Paid back on the end day, this 20 offsets the 150: the summary's 缴费 is −150 + 20 = −130.
    receipt(company, ht_bh, rentscenario::end, 1, 2, "20");
    receipt(company, ht_bh, QDate(2024, 3, 2), 2, 1, "1000");
    receipt(company, ht_bh, QDate(2024, 4, 1), 1, 1, "500");
}

enum class Engine { J, K, JJ };

// Each engine is built on the connection and the ledger's factory; JJ leaves the switch by break,
// so the final return serves it and any value outside the enum.
std::unique_ptr<NettingStatement> engineOf(Engine engine, RemoteConnection &c,
                                           const TableLedger &ledger)
{
    switch (engine) {
    case Engine::J:
        return std::make_unique<THtzfjs_zfqdJ>(c, ledger.factory());
    case Engine::K:
        return std::make_unique<THtzfjs_zfqdK>(c, ledger.factory());
    case Engine::JJ:
        break;
    }
    return std::make_unique<THtzfjs_zfqdJJ>(c, ledger.factory());
}

} // namespace

Q_DECLARE_METATYPE(Engine)

// The monthly netting statements through a real appserver: the hand-worked March statements
// of the lease-out and the sublease scenario with the arrears summary over a table of
// months, a contract without a header, a cycle below one month, the copy into a window's
// table and the report hand-off.
class TestNettingEngine : public QObject
{
    Q_OBJECT

    RentServers m_servers;

    // Fixes the period to rentscenario::start through end; the three setters come before
    // Calculate, which works on what they set.
    static void run(NettingStatement &statement, int ht_bh)
    {
        statement.SetContract(ht_bh);
        statement.SetStartDate(rentscenario::start);
        statement.SetEndDate(rentscenario::end);
        statement.Calculate();
    }

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void statement_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<QStringList>("expected");
        // Cycle 10-29 February falls due on 10 March: 22 days of 100 at 0.001 = 2.2; March
        // falls due after the end. The receipts: -150 earning 10 days' credit (-1.5) and 20
        // paid back on the end day (no credit).
        const QStringList summary{summaryXm + "|缴费||-130||0|0",
                                  summaryXm + "|其中滞纳金||0.7||0|0"};
        // The total adds the ledger's charges, the receipts and the late fee 2.2 − 1.5 = 0.7: 100
        // + 200 − 130 + 0.7 = 170.7.
        const QString total = summaryXm + "|总计欠租费（含违约金）||170.7||0|0";
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray name = TestServer::backendName(b).toUtf8();
            // Only J's rows end with the total line; K and JJ expect the same rows stopping after
            // the summary.
            QTest::addRow("%s: J, lease-out", name.constData())
                << b << Engine::J << false << leaseRent + leaseFees + summary + QStringList{total};
            QTest::addRow("%s: K without minimum, lease-out", name.constData())
                << b << Engine::K << false << leaseRent + leaseFees + summary;
            QTest::addRow("%s: JJ without price periods, lease-out", name.constData())
                << b << Engine::JJ << false << leaseRent + leaseFees + summary;
            // Sublease subtotals sum its rent rows the same way: −186 − 12.6 + 30 = −168.6.
            QTest::addRow("%s: J, sublease", name.constData())
                << b << Engine::J << true << subleaseRows + summary + QStringList{total};
            QStringList k = subleaseRows + summary;
            // K writes the sublease's 2024-03-21 issue row, index 2, with its date trimmed of the
            // trailing blank J gives it.
            k[2] = "2.发料|钢管|2024-03-21|300|10|30|30";
            QTest::addRow("%s: K without minimum, sublease", name.constData())
                << b << Engine::K << true << k;
        }
    }

    void statement()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Engine, engine);
        QFETCH(bool, sublease);
        QFETCH(QStringList, expected);
        RentCompany &company = m_servers.company(backend);
        // rowContractNumber gives each data row its own contract number within the backend's
        // company.
        const QString htbh = rowContractNumber();
        const rentscenario::Ids ids = sublease ? rentscenario::sublease(company, htbh)
                                               : rentscenario::leaseOut(company, htbh);
        scenarioReceipts(company, ids.ht_bh);
        auto statement = engineOf(engine, company.connection(), scenarioLedger());
        run(*statement, ids.ht_bh);
        QCOMPARE(nettingTexts(statement->rows()), expected);
        // The same statement again: the same rows, not twice as many.
        statement->Calculate();
        QCOMPARE(nettingTexts(statement->rows()), expected);
    }

    // The statements' own ledger: the summary reads the contract's monthly fee ledger with
    // its months from the first bill and the contract's late-fee terms, as a table of the same
    // months would give them.
    void summaryOnTheFeeLedger_data() { addBackendRows(); }
    void summaryOnTheFeeLedger()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const rentscenario::Ids ids =
            rentscenario::leaseOut(company, QStringLiteral("LEDGER-%1").arg(int(backend)));
        scenarioReceipts(company, ids.ht_bh);
        // Gives the contract the late-fee terms scenarioLedger sets by hand: due day 10 and a
        // daily rate of 0.001.
        company.connection().exec(QStringLiteral("update htkzb set znjqsrq=10 where ht_bh=:h"),
                                  {{"h", ids.ht_bh}});
        company.connection().exec(QStringLiteral("update htzl set znjbfb=0.001 where ht_bh=:h"),
                                  {{"h", ids.ht_bh}});
        // The contract's fee ledger up to the end day, counted from the first bill and without
        // storage, read for its start, cycle, rates and monthly figures.
        THtzfjs ledger(company.connection(), 0);
        QVERIFY(ledger.LoadContract(ids.ht_bh));
        ledger.SetDetailOptions(true, false);
        ledger.SetIncludeStorage(false);
        ledger.SetStartFromFirstBill(true);
        ledger.SetPeriod(rentscenario::end, rentscenario::end);
        ledger.Calculate();
        TableLedger table;
        // Copies the fee ledger's start, cycle, late-fee rate, due day, raise date and raise rate
        // into the table's terms, in the order Terms declares them.
        table.terms = latefeewalk::Terms{ledger.GetStartDate(),
                                         ledger.GetSettleCycle(),
                                         ledger.GetLateFeeRate().toDecimal(),
                                         ledger.GetLateFeeStartDay(),
                                         ledger.GetRaiseStartDate(),
                                         ledger.GetRaiseRate().toDecimal()};
        // One table month per calendar month from the ledger's start through the end, each with
        // that month's total and rent from the ledger.
        for (QDate m = ledger.GetStartDate(); m <= rentscenario::end; m = m.addMonths(1))
            table.set(m.year(), m.month(), ledger.GetMonthTotal(m.year(), m.month()).toDecimal(),
                      ledger.GetMonthRent(m.year(), m.month()).toDecimal());
        // With no months the two statements would be compared over an empty table.
        QVERIFY(!table.months.isEmpty());

        // feeLedgerArrears(0) reads the contract's own fee ledger; the second statement gets the
        // table copied from it, and both must give the same rows.
        THtzfjs_zfqdJ onLedger(company.connection(), feeLedgerArrears(0));
        THtzfjs_zfqdJ onTable(company.connection(), table.factory());
        run(onLedger, ids.ht_bh);
        run(onTable, ids.ht_bh);
        const QStringList rows = nettingTexts(onLedger.rows());
        QCOMPARE(rows, nettingTexts(onTable.rows()));
        // More than one summary row, so the match covers a computed summary and not just a bare
        // one.
        QVERIFY(rows.filter(summaryXm).size() > 1);
    }

    // Issue and return on one day give two rows, the issue first; a return on the last day
    // is credited 0 days under rule 2, and the rent total is the unrounded sum.
    void sameDayAndLastDay_data() { addBackendRows(); }
    void sameDayAndLastDay()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = company.contract(company.customer(QStringLiteral("同日客户")),
                                        QStringLiteral("SAME-%1").arg(int(backend)), false, 2);
        const int cl = company.material(QStringLiteral("钢管"));
        const int spec = company.specification(cl, QStringLiteral("Φ48"), dec("1"));
        company.price(ht, cl, dec("0.0125"));
        // The return is billed before the issue of the same day, yet the issue row comes first.
        company.bill(StatementBill::Return, ht, march(10), {{spec, dec("3"), {}}});
        company.bill(StatementBill::Issue, ht, march(10), {{spec, dec("5"), {}}});
        company.bill(StatementBill::Return, ht, march(31), {{spec, dec("1"), {}}});
        THtzfjs_zfqdJ statement(company.connection(), TableLedger().factory());
        run(statement, ht);
        // At 0.0125: 5 × 22 days (10 to 31 March inclusive) = 1.375, shown 1.38; −3 × 21 =
        // −0.7875, shown −0.79; the last-day return 0.
        QCOMPARE(nettingTexts(statement.rows().mid(0, 3)),
                 (QStringList{"1.发料|钢管|2024-03-10 |5|22|1.38|1.38",
                              "2.收料|钢管|2024-03-10|-3|21|-0.79|-0.79",
                              "2.收料|钢管|2024-03-31|-1|0|0|0"}));
        // Unrounded 1.375 − 0.7875 = 0.5875, where the shown fees would sum to 0.59.
        QCOMPARE(statement.rentTotal(), dec("0.5875"));
    }

    // A contract without a header shows nothing of the last statement's header (the lease-out
    // kind, no texts) and only its receipts: an empty ledger has no late-fee rate.
    void contractWithoutHeader_data() { addBackendRows(); }
    void contractWithoutHeader()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const rentscenario::Ids ids =
            rentscenario::sublease(company, QStringLiteral("HDR-%1").arg(int(backend)));
        // An id 100000 above the scenario's contract, for a receipt with no contract behind it.
        const int orphan = ids.ht_bh + 100000;
        receipt(company, orphan, QDate(2024, 3, 30), 1, 1, "80");
        TableLedger noContract = scenarioLedger();
        // With no terms the ledger has no late-fee rate, so no 其中滞纳金 row, and the total is
        // labelled 总计欠租费 alone.
        noContract.terms.reset();
        THtzfjs_zfqdJ statement(company.connection(), noContract.factory());
        // The sublease contract runs first, so its header is in the statement; recalculating for
        // the orphan must clear it, leaving the lease-out kind 租出 and an empty khqc.
        run(statement, ids.ht_bh);
        statement.SetContract(orphan);
        statement.Calculate();
        QCOMPARE(statement.contractType(), QStringLiteral("租出"));
        QCOMPARE(statement.header().khqc, QString());
        // Only the 80 receipt shows: 缴费 −80, and with no charges a total of −80.
        QCOMPARE(nettingTexts(statement.rows()),
                 (QStringList{summaryXm + "|缴费||-80||0|0", summaryXm + "|总计欠租费||-80||0|0"}));
    }

    // A cycle below one month stops the summary with a message; the rest of the statement
    // stands.
    void cycleBelowOneMonth_data() { addBackendRows(); }
    void cycleBelowOneMonth()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const rentscenario::Ids ids =
            rentscenario::leaseOut(company, QStringLiteral("CYC-%1").arg(int(backend)));
        scenarioReceipts(company, ids.ht_bh);
        TableLedger ledger = scenarioLedger();
        // A cycle of 0 months, below the one month the summary needs.
        ledger.terms->cycleMonths = 0;
        THtzfjs_zfqdJ statement(company.connection(), ledger.factory());
        // Records the messages the statement sends so the slot can compare them.
        VoiceRecorder voice;
        statement.setVoice(voice);
        run(statement, ids.ht_bh);
        QCOMPARE(voice.texts(), QStringList{latefeewalk::cycleRefusal()});
        // Rent and fee rows stay as in the hand-worked statement; no summary row follows them.
        QCOMPARE(nettingTexts(statement.rows()), leaseRent + leaseFees);
    }

    // A rate of 0: no late-fee row, and the total is labelled without the penalty.
    void noLateFeeRate_data() { addBackendRows(); }
    void noLateFeeRate()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const rentscenario::Ids ids =
            rentscenario::leaseOut(company, QStringLiteral("RATE-%1").arg(int(backend)));
        // One receipt of 300 and nothing paid back, so 缴费 is −300.
        receipt(company, ids.ht_bh, QDate(2024, 3, 21), 1, 1, "300");
        TableLedger ledger = scenarioLedger();
        // A default Decimal, zero, as the daily rate.
        ledger.terms->dailyRate = Decimal();
        THtzfjs_zfqdJ statement(company.connection(), ledger.factory());
        run(statement, ids.ht_bh);
        // Skips the 6 rent and 16 fee rows and compares everything after them with the one 缴费 row.
        QCOMPARE(nettingTexts(statement.rows().mid(leaseRent.size() + leaseFees.size())),
                 QStringList{summaryXm + "|缴费||-300||0|0"});
    }

    // The minimum comes from the contract: 10 pieces out from day 1 to day 5 of a 60-day
    // period stay charged 31 days under rule 2.
    void minimumFromTheContract_data() { addBackendRows(); }
    void minimumFromTheContract()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = company.contract(company.customer(QStringLiteral("起租客户")),
                                        QStringLiteral("MIN-%1").arg(int(backend)), false, 2);
        // The contract's minimum of 30 days, written straight into htkzb.
        company.connection().exec(QStringLiteral("update htkzb set zlztts=30 where ht_bh=:h"),
                                  {{QStringLiteral("h"), ht}});
        const int cl = company.material(QStringLiteral("钢管"));
        const int spec = company.specification(cl, QStringLiteral("Φ48"), dec("1"));
        company.price(ht, cl, dec("0.01"));
        company.bill(StatementBill::Issue, ht, march(1), {{spec, dec("10"), {}}});
        company.bill(StatementBill::Return, ht, march(5), {{spec, dec("10"), {}}});
        THtzfjs_zfqdK statement(company.connection(), TableLedger().factory());
        statement.SetContract(ht);
        statement.SetStartDate(march(1));
        // A 60-day period: 1 March plus 59 days is 29 April, both ends counted.
        statement.SetEndDate(march(1).addDays(59));
        statement.Calculate();
        // 10 × 60 × 0.01 = 6 issued; the return is credited only 29 days, −10 × 29 × 0.01 = −2.9,
        // so 60 − 29 = 31 days stay charged and the total is 6 − 2.9 = 3.1.
        QCOMPARE(nettingTexts(statement.rows().mid(0, 2)),
                 (QStringList{"1.发料|钢管|2024-03-01 |10|60|6|6",
                              "2.收料|钢管|2024-03-01 - 2024-03-05|-10|29|-2.9|-2.9"}));
        QCOMPARE(statement.rentTotal(), dec("3.1"));
    }

    // Price periods are read by material name, from every material key bearing it; the
    // segment rows count after the fee pass, the zeroed parent does not. A reversed period
    // in the impossible case is reported and leaves its row whole.
    void pricePeriods_data() { addBackendRows(); }
    void pricePeriods()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const int ht = company.contract(company.customer(QStringLiteral("分段客户")),
                                        QStringLiteral("TIER-%1").arg(int(backend)), false, 0);
        const int tube = company.material(QStringLiteral("钢管"));
        // A second material key named 钢管; its 1 to 5 March period prices the tube bill as well.
        const int sameName = company.material(QStringLiteral("钢管"));
        const int coupler = company.material(QStringLiteral("扣件"));
        const int tubeSpec = company.specification(tube, QStringLiteral("Φ48"), dec("1"));
        const int couplerSpec = company.specification(coupler, QStringLiteral("直角"), dec("1"));
        company.price(ht, tube, dec("0.1"));
        company.price(ht, coupler, dec("0.1"));
        // Inserts one price period into fdzfbz for a material key, with from and to dates and a
        // price; yzlsl is 0 for all three.
        auto period = [&](int cl, const QDate &from, const QDate &to, const char *price) {
            company.insert(QStringLiteral("fdzfbz"), {{"ht_bh", ht},
                                                      {"cl_bh", cl},
                                                      {"yzlsl", 0},
                                                      {"ksrq", from},
                                                      {"jsrq", to},
                                                      {"zjjg", QVariant::fromValue(dec(price))}});
        };
        period(tube, march(15), march(31), "0.05");
        period(sameName, march(1), march(5), "0.02");
        // Starts after it ends: the one reversed period, on the coupler.
        period(coupler, march(31), march(5), "0.5");
        company.bill(StatementBill::Issue, ht, march(1), {{tubeSpec, dec("10"), {}}});
        company.bill(StatementBill::Issue, ht, march(3), {{couplerSpec, dec("1"), {}}});
        THtzfjs_zfqdJJ statement(company.connection(), TableLedger().factory());
        VoiceRecorder voice;
        statement.setVoice(voice);
        run(statement, ht);
        // The tube's parent row drops to 0 and three segments replace it: 10 × 5 × 0.02 = 1, the
        // gap 6 to 14 March at the contract price 10 × 9 × 0.1 = 9, and 10 × 17 × 0.05 = 8.5; the
        // coupler keeps its whole row, 1 × 29 × 0.1 = 2.9.
        QCOMPARE(nettingTexts(statement.rows().mid(0, 5)),
                 (QStringList{"1.发料|钢管|2024-03-01 |10|31|0|0",
                              "1.发料-分段2024-03-05|钢管|2024-03-01 - 2024-03-05|10|5|1|1",
                              "1.发料-分段2024-03-14|钢管|2024-03-06 - 2024-03-14|10|9|9|9",
                              "1.发料-分段2024-03-31|钢管|2024-03-15 - 2024-03-31|10|17|8.5|8.5",
                              "1.发料|扣件|2024-03-03 |1|29|2.9|2.9"}));
        QCOMPARE(voice.texts(), QStringList{THtzfjs_zfqdJJ::anomalyMessage()});
        // The subtotal 1 + 9 + 8.5 = 18.5 counts the segments, not the zeroed parent; the row
        // compared sets only XM, clmc and fy, every other field at its default.
        QVERIFY(statement.rows().contains([] {
            NettingRow r;
            r.XM = QStringLiteral("8.小计");
            r.clmc = QStringLiteral("钢管租费");
            r.fy = dec("18.5");
            return r;
        }()));
    }

    void copyResult_data() { addBackendRows(); }
    void copyResult()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const rentscenario::Ids ids =
            rentscenario::leaseOut(company, QStringLiteral("COPY-%1").arg(int(backend)));
        THtzfjs_zfqdJ statement(company.connection(), TableLedger().factory());
        run(statement, ids.ht_bh);
        CopiedRows copied;
        statement.CopyResultTo(copied);
        QCOMPARE(copied.rows.size(), statement.rows().size());
        // Index 4 is the 扣件 return of 11 March, the fifth rent row.
        const QVariantMap credit = copied.rows[4];
        QCOMPARE(credit.value("XM").toString(), QStringLiteral("2.收料"));
        QCOMPARE(credit.value("Frq").toString(), QStringLiteral("2024-03-11"));
        QCOMPARE(credit.value("sl").toString(), QStringLiteral("-50"));
        QCOMPARE(credit.value("zjjg").toString(), QStringLiteral("0.0075"));
        QCOMPARE(credit.value("ts").toInt(), 21);
        QCOMPARE(credit.value("fy").toString(), QStringLiteral("-7.88"));
        // fy comes through as text, ljfy as a Decimal in the variant.
        QCOMPARE(credit.value("ljfy").value<Decimal>(), dec("-7.88"));
        // Index 8 is the third fee row, 上车费, which has no quantity or price: those keys are
        // absent, and ts reads 0.
        const QVariantMap carriage = copied.rows[8];
        QCOMPARE(carriage.value("clmc").toString(), QStringLiteral("上车费"));
        QVERIFY(!carriage.contains("sl"));
        QVERIFY(!carriage.contains("zjjg"));
        QCOMPARE(carriage.value("ts").toInt(), 0);
        // Index 11 is the 累计出借 row of 钢管: fy is kept as 0 but ljfy is left out.
        const QVariantMap lent = copied.rows[11];
        QCOMPARE(lent.value("fy").toString(), QStringLiteral("0"));
        QVERIFY(!lent.contains("ljfy"));
    }

    void reportHandOff_data() { addBackendRows(); }
    void reportHandOff()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        const rentscenario::Ids ids =
            rentscenario::leaseOut(company, QStringLiteral("HT-118891-%1").arg(int(backend)));
        THtzfjs_zfqdJ statement(company.connection(), TableLedger().factory());
        RecordedReport report;
        // Before any Calculate, a preview makes no call on the report.
        statement.PreviewReport(report);
        QVERIFY(report.calls.isEmpty());
        run(statement, ids.ht_bh);
        statement.PreviewReport(report);
        // After a run: one clear, then one preview call.
        QCOMPARE(report.calls, (QStringList{"clear", "preview 118891"}));
        QCOMPARE(report.dataSet, QStringLiteral("按月统算法杭州"));
        // The table hands over ten fields per row, one row for each statement row.
        QCOMPARE(report.table.fields, (QStringList{"clmc", "XM", "jsdw", "Frq", "Drq", "sl", "zjjg",
                                                   "ts", "fy", "ljfy"}));
        QCOMPARE(report.table.rows.size(), statement.rows().size());
        QCOMPARE(report.variables.value("单位名称").toString(),
                 QStringLiteral("杭州宏达建筑有限公司"));
        // The variables carry the contract kind, an empty remark and the period's start date.
        QCOMPARE(report.variables.value("合同类型").toString(), QStringLiteral("租出"));
        QCOMPARE(report.variables.value("备注").toString(), QString());
        QCOMPARE(report.variables.value("开始日期").toDate(), rentscenario::start);
    }
};

QINTRA_TEST(TestNettingEngine)
#include "tst_nettingengine.moc"
