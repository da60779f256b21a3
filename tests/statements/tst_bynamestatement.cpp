/*
 * Checks the by-name rent statement, ByNameStatement, against hand-worked contracts and generated
 * ones, on every backend that TestServer lists. Each case makes a contract in a running company,
 * either through make or through contractgenerator::store, and adds bills with a Build or with
 * direct calls. It then calculates the statement over a period and compares the rows as text, the
 * summary, the arrears text, the footers or the order. The RentServers member holds the companies
 * across all slots and stops them in cleanupTestCase. Cases that need a known today fix Clock
 * first and clear it once the values they need are computed.
 */
#include "bynamecontract.h"
#include "clock.h"
#include "collatedtext.h"
#include "contractgenerator.h"
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "latefeewalk.h"
#include "rentservers.h"
#include "rentvalues.h"
#include "rowcontract.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <functional>

using namespace bynamecontract;

namespace
{

// A nameless row that carries only its date.
QString dateOnly(int day)
{
    // Ten bars after the date make eleven fields with only the first filled: the expected shape of
    // a row that shows just a bill's date.
    return march(day).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("||||||||||");
}

} // namespace

// The statement by material name on small contracts worked out by hand, on both backends:
// the movement rows with their day offsets, balance and rent, the fees merged date by date,
// the summary text; and over generated contracts, what must hold whatever the bills.
class TestByNameStatement : public QObject
{
    Q_OBJECT

    RentServers m_servers;
    int m_contracts = 0;

    // Adds one data row per backend, named by backend and then by case, so every hand-worked case
    // runs on each backend. The values are streamed in the column order that statement_data
    // declares. An empty summary means the summary is not checked.
    void addRow(const char *name, int jsfs, bool sublease, const QDate &start, const QDate &end,
                const Build &build, const QStringList &rows, const QString &summary = {})
    {
        for (TestServer::Backend b : TestServer::backends())
            QTest::addRow("%s: %s", qPrintable(TestServer::backendName(b)), name)
                << b << jsfs << sublease << start << end << build << rows << summary;
    }

private slots:
    // Stops the servers once, after every slot has used them.
    void cleanupTestCase() { m_servers.stop(); }

    void statement_data()
    {
        // QTest matches streamed values to columns by position, so these must stay in the order
        // addRow streams them.
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("summary");

        // One issue before the period, which folds into the opening row, and one in the middle of
        // it. Rent is pieces times days times price: the opening 10 over 30 days at 0.1 gives 30,
        // and the 5 from mid-March over 17 days gives 8.5.
        const Build beforeAndMid = [](Contract &k) {
            k.bill(StatementBill::Issue, QDate(2012, 2, 10), k.tube, "10");
            k.bill(StatementBill::Issue, march(15), k.tube, "5");
        };
        // Under rule 1 the issue is shown the day before its bill, so its bill's date is a
        // row of its own.
        addRow("rule 1, an issue the day before its bill", 1, false, marchStart, marchEnd,
               beforeAndMid,
               {dateOnly(15), "2012-03-01|钢管|10||10|30|0.1|30|||",
                "2012-03-14|钢管|5||15|17|0.1|8.5|||"});
        // Rules 0 and 2 keep each bill on its own date, so the opening row counts all 31 days of
        // March and gives 31.
        for (int rule : {0, 2})
            addRow(qPrintable(QStringLiteral("rule %1, opening row of 31 days").arg(rule)), rule,
                   false, marchStart, marchEnd, beforeAndMid,
                   {"2012-03-01|钢管|10||10|31|0.1|31|||", "2012-03-15|钢管|5||15|17|0.1|8.5|||"});

        // The 28 February return nets into the opening row, 10 - 3 = 7. The 29 February return,
        // the day before the start, keeps a row of its own over 32 days: -2 x 32 x 0.1 = -6.4, so
        // the balance runs -2 and then 5.
        addRow("rule 0, returns around the start", 0, false, marchStart, marchEnd,
               [](Contract &k) {
                   k.bill(StatementBill::Issue, QDate(2012, 2, 1), k.tube, "10");
                   k.bill(StatementBill::Return, QDate(2012, 2, 29), k.tube, "2");
                   k.bill(StatementBill::Return, QDate(2012, 2, 28), k.tube, "3");
               },
               {"2012-02-29|钢管||-2|-2|32|0.1|-6.4|||", "2012-03-01|钢管|7||5|31|0.1|21.7|||"});

        // The issues of 1 and 2 March join the February 1: 1 + 4 + 6 = 11 over 30 days gives 33.
        // The 2nd stays only as a date-only row.
        addRow("rule 1, issues of the 1st and 2nd join the opening row", 1, false, marchStart,
               marchEnd,
               [](Contract &k) {
                   k.bill(StatementBill::Issue, QDate(2012, 2, 20), k.tube, "1");
                   k.bill(StatementBill::Issue, march(1), k.tube, "4");
                   k.bill(StatementBill::Issue, march(2), k.tube, "6");
               },
               {dateOnly(2), "2012-03-01|钢管|11||11|30|0.1|33|||"});

        // A period of a single day, with an issue and a return on that day.
        const Build sameDay = [](Contract &k) {
            k.bill(StatementBill::Issue, march(15), k.tube, "10");
            k.bill(StatementBill::Return, march(15), k.tube, "4");
        };
        // The rules differ only in whether the issue and the return count their one day. Rule 0
        // counts both, rule 1 neither, rule 2 only the issue and rule 3 only the return, so the
        // return's rent is -4 x 0.1 = -0.4 or 0.
        const QStringList sameDayRows[] = {
            {"2012-03-15|钢管|10||10|1|0.1|1|||", "2012-03-15|钢管||-4|6|1|0.1|-0.4|||"},
            {"2012-03-15|钢管|10||10|0|0.1|0|||", "2012-03-15|钢管||-4|6|0|0.1|0|||"},
            {"2012-03-15|钢管|10||10|1|0.1|1|||", "2012-03-15|钢管||-4|6|0|0.1|0|||"},
            {"2012-03-15|钢管|10||10|0|0.1|0|||", "2012-03-15|钢管||-4|6|1|0.1|-0.4|||"},
        };
        // sameDayRows is indexed by rule, so its four entries must stay in the order 0 to 3.
        for (int rule = 0; rule < 4; ++rule)
            addRow(qPrintable(QStringLiteral("rule %1, start equal to end").arg(rule)), rule, false,
                   march(15), march(15), sameDay, sameDayRows[rule]);

        // The tube from 5 March over 27 days gives 27. The coupler's 20 at 0.01 over 26 days gives
        // 5.2, and the balance carries on across names to 30. Timber gives no material row, only
        // its date of 7 March, and the total is 27 + 5.2 = 32.2.
        addRow(
            "two materials continue one balance, the unpriced one is absent", 2, false, marchStart,
            marchEnd,
            [](Contract &k) {
                k.bill(StatementBill::Issue, march(5), k.tube, "10");
                k.bill(StatementBill::Issue, march(6), k.coupler, "20");
                k.bill(StatementBill::Issue, march(7), k.timber, "5");
            },
            {dateOnly(7), "2012-03-05|钢管|10||10|27|0.1|27|||",
             "2012-03-06|扣件|20||30|26|0.01|5.2|||"},
            QStringLiteral("租费合计：32.20(元)   本期费用合计：32.20(元)"));

        // A return of zero still makes a row, with rent 0 x 12 x 0.1 = 0.
        addRow("a return of 0 pieces", 2, false, marchStart, marchEnd,
               [](Contract &k) { k.bill(StatementBill::Return, march(20), k.tube, "0"); },
               {"2012-03-20|钢管||0|0|12|0.1|0|||"});

        // The price 0.1234567 shows as 0.12346, and 3 x 1 day x 0.12346 = 0.37038 shows as 0.37.
        addRow("a price to 7 places is used to 5", 2, false, marchStart, marchEnd,
               [](Contract &k) {
                   const int cl = k.c.material(QStringLiteral("角钢"));
                   k.c.price(k.ht, cl, dec("0.1234567"));
                   k.bill(StatementBill::Issue, march(31),
                          k.c.specification(cl, QStringLiteral("L50"), dec("1")), "3");
               },
               {"2012-03-31|角钢|3||3|1|0.12346|0.37|||"});

        // Three rents of 0.125 each round to 0.12; their unrounded sum 0.375 to 0.38.
        addRow(
            "the rent total is a cent off the rounded rows", 2, false, marchStart, marchEnd,
            [](Contract &k) {
                // Three materials, each priced 0.125, go on one bill, so their rows share 31 March
                // and each runs one day.
                int spec[3];
                for (int i = 0; i < 3; ++i) {
                    const int cl = k.c.material(QStringLiteral("%1料").arg(QChar(u'A' + i)));
                    k.c.price(k.ht, cl, dec("0.125"));
                    spec[i] = k.c.specification(cl, QStringLiteral("1"), dec("1"));
                }
                k.c.bill(
                    StatementBill::Issue, k.ht, march(31),
                    {{spec[0], dec("1"), {}}, {spec[1], dec("1"), {}}, {spec[2], dec("1"), {}}});
            },
            {"2012-03-31|A料|1||1|1|0.125|0.12|||", "2012-03-31|B料|1||2|1|0.125|0.12|||",
             "2012-03-31|C料|1||3|1|0.125|0.12|||"},
            QStringLiteral("租费合计：0.38(元)   本期费用合计：0.38(元)"));

        // Storage bills give no material rows. The one of 3 March shows as a date-only row, the
        // one of 10 March carries its freight of 50, and both come before the 5 March issue. The
        // total is 27 + 50 = 77.
        addRow(
            "a storage bill's date comes first, also without fees", 0, false, marchStart, marchEnd,
            [](Contract &k) {
                k.bill(StatementBill::Issue, march(5), k.tube, "10");
                k.bill(StatementBill::Storage, march(3), k.tube, "1");
                k.bill(StatementBill::Storage, march(10), k.tube, "1", {dec("50"), {}, {}, 0});
            },
            {dateOnly(3), "2012-03-10||||||||50||", "2012-03-05|钢管|10||10|27|0.1|27|||"},
            QStringLiteral("租费合计：27.00(元)+运费：50.00(元)   本期费用合计：77.00(元)"));

        // The fee row keeps the bill's date of 10 March. The material row moves a day earlier but
        // still counts 22 days: 10 x 22 x 0.1 = 22.
        addRow("rule 1, an issue bill's fees on a row of their own", 1, false, marchStart, marchEnd,
               [](Contract &k) {
                   k.bill(StatementBill::Issue, march(10), k.tube, "10", {dec("20"), {}, {}, 2});
               },
               {"2012-03-10||||||||20||3", "2012-03-09|钢管|10||10|22|0.1|22|||"});

        // Each charge is the charge type's price times its pieces: 5 x 2 = 10, 1.25 x 1 = 1.25 and
        // 0 x 1 = 0, all on the return's row. The return of 3 counts 11 days, giving -3.3, so rent
        // is 31 - 3.3 = 27.7 and the period total is 27.7 + 11.25 = 38.95.
        addRow(
            "charge types of one date share a row, a charge of 0 is written", 2, false, marchStart,
            marchEnd,
            [](Contract &k) {
                k.bill(StatementBill::Issue, march(1), k.tube, "10");
                const int back = k.bill(StatementBill::Return, march(20), k.tube, "3");
                const std::pair<const char16_t *, const char *> charges[] = {
                    {u"弯曲", "5"}, {u"补焊", "1.25"}, {u"清洗", "0"}};
                const char *pieces[] = {"2", "1", "1"};
                for (int i = 0; i < 3; ++i)
                    k.c.chargeLine(
                        StatementBill::Return, back, k.tube,
                        k.charge(QString::fromUtf16(charges[i].first), charges[i].second),
                        dec(pieces[i]));
            },
            {"2012-03-01|钢管|10||10|31|0.1|31|||",
             "2012-03-20|钢管||-3|7|11|0.1|-3.3||||弯曲=10|补焊=1.25|清洗=0"},
            QStringLiteral("租费合计：27.70(元)+杂费11.25(元)   本期费用合计：38.95(元)"));

        // The bill's fees of 10 and 20 add up to the 30 shown on the tube's row only. The coupler
        // gives 20 x 27 x 0.01 = 5.4, so the total is 27 + 5.4 + 30 = 62.4.
        addRow(
            "two materials on one date, fees on the first only", 2, false, marchStart, marchEnd,
            [](Contract &k) {
                k.c.bill(StatementBill::Issue, k.ht, march(5),
                         {{k.tube, dec("10"), {}}, {k.coupler, dec("20"), {}}},
                         {{}, dec("10"), dec("20"), 0});
            },
            {"2012-03-05|钢管|10||10|27|0.1|27||30|", "2012-03-05|扣件|20||30|27|0.01|5.4|||"},
            QStringLiteral("租费合计：32.40(元)+装卸费：30.00(元)   本期费用合计：62.40(元)"));

        // On a sublease the incoming 10 shows as -10 with rent -27, and the return of 4 shows as
        // +4 over 12 days, giving +4.8. The charges are -5 and +10. The purchase adds 3 x 2 = 6
        // and the sale takes away 1 x 4 = 4, so the total is -22.2 + 5 + 6 - 4 = -15.2.
        addRow(
            "a sublease's signs", 2, true, marchStart, marchEnd,
            [](Contract &k) {
                const int bend = k.charge(QStringLiteral("弯曲"), "5");
                const int in = k.bill(StatementBill::SubleaseIn, march(5), k.tube, "10");
                const int out = k.bill(StatementBill::SubleaseReturn, march(20), k.tube, "4");
                k.c.chargeLine(StatementBill::SubleaseIn, in, k.tube, bend, dec("1"));
                k.c.chargeLine(StatementBill::SubleaseReturn, out, k.tube, bend, dec("2"));
                k.c.bill(StatementBill::Purchase, k.ht, march(10), {{k.tube, dec("3"), dec("2")}});
                k.c.bill(StatementBill::Sale, k.ht, march(12), {{k.tube, dec("1"), dec("4")}});
            },
            {"2012-03-05|钢管|-10||-10|27|0.1|-27||||弯曲=-5",
             "2012-03-20|钢管||4|-10|12|0.1|4.8||||弯曲=10"},
            QStringLiteral("租费合计：-22.20(元)+杂费5.00(元)+购买材料：6.00(元)-出售材料：4.00(元)"
                           "   本期费用合计：-15.20(元)"));

        // With no movements there are no rows, and on a lease-out contract the signs are turned: 0
        // - 6 + 4 = -2.
        addRow(
            "a lease-out contract's purchase and sale", 2, false, marchStart, marchEnd,
            [](Contract &k) {
                k.c.bill(StatementBill::Purchase, k.ht, march(10), {{k.tube, dec("3"), dec("2")}});
                k.c.bill(StatementBill::Sale, k.ht, march(12), {{k.tube, dec("1"), dec("4")}});
            },
            {},
            QStringLiteral("租费合计：0.00(元)-购买材料：6.00(元)+出售材料：4.00(元)   "
                           "本期费用合计：-2.00(元)"));

        // The suspension's -120 enters the total as it stands: 31 + (-120) = -89.
        addRow(
            "a suspension of 120", 2, false, marchStart, marchEnd,
            [](Contract &k) {
                k.bill(StatementBill::Issue, march(1), k.tube, "10");
                k.c.suspension(k.ht, march(10), k.tubeCl, dec("-120"));
            },
            {"2012-03-01|钢管|10||10|31|0.1|31|||"},
            QStringLiteral("租费合计：31.00(元)-报停费：-120.00(元)   本期费用合计：-89.00(元)"));
    }

    void statement()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, jsfs);
        QFETCH(bool, sublease);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(Build, build);
        QFETCH(QStringList, rows);
        QFETCH(QString, summary);
        RentCompany &company = m_servers.company(backend);
        // make builds the contract with the case's sublease flag and rule, and build then adds its
        // bills to it.
        Contract k = make(company, rowContractNumber(), sublease, jsfs);
        build(k);
        ByNameStatement s(company.connection());
        calculate(s, k.ht, start, end);
        QCOMPARE(rowTexts(s), rows);
        // An empty summary means the case checks only its rows.
        if (!summary.isEmpty())
            QCOMPARE(s.GetSummaryText(), summary);
    }

    // The dates of a row: its own and the period end.
    void dateRange()
    {
        RentCompany &company = m_servers.company(TestServer::Backend::Sqlite);
        Contract k = make(company, "range", false, 2);
        // Issued on 15 March, so the row's range runs from that day to the period end.
        k.bill(StatementBill::Issue, march(15), k.tube, "1");
        ByNameStatement s(company.connection());
        calculate(s, k.ht, marchStart, marchEnd);
        QCOMPARE(s.rows().size(), 1);
        QCOMPARE(s.rows()[0].qzrq, QStringLiteral("2012-03-15 - 2012-03-31"));
    }

    // A rule outside 0 to 4 keeps the offsets of the window's previous calculation, and a
    // window that has not calculated has both at 0.
    void unknownRuleKeepsOffsets_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        for (TestServer::Backend b : TestServer::backends())
            QTest::addRow("%s", qPrintable(TestServer::backendName(b))) << b;
    }
    void unknownRuleKeepsOffsets()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        Contract ruleOne = make(company, "rule1", false, 1);
        Contract ruleSeven = make(company, "rule7", false, 7);
        ruleSeven.bill(StatementBill::Issue, march(15), ruleSeven.tube, "5");
        ByNameStatement s(company.connection());
        // Calculating the rule-1 contract first on the same window makes the rule-7 one inherit
        // its offsets. The issue moves to 14 March, and 15 March stays as a date-only row, as
        // under rule 1.
        calculate(s, ruleOne.ht, marchStart, marchEnd);
        calculate(s, ruleSeven.ht, marchStart, marchEnd);
        QCOMPARE(rowTexts(s), (QStringList{dateOnly(15), "2012-03-14|钢管|5||5|17|0.1|8.5|||"}));
        // A new window has no earlier offsets, so the issue keeps its own date: 5 x 17 x 0.1 =
        // 8.5.
        ByNameStatement fresh(company.connection());
        calculate(fresh, ruleSeven.ht, marchStart, marchEnd);
        QCOMPARE(rowTexts(fresh), QStringList{"2012-03-15|钢管|5||5|17|0.1|8.5|||"});
    }

    // A charge type made after the statement has no column: its charges still count.
    void chargeWithoutColumn_data() { unknownRuleKeepsOffsets_data(); }
    void chargeWithoutColumn()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        Contract k = make(company, "late type", false, 2);
        // The statement is built before the charge type exists, so it has no column for it. The
        // charge of 3.5 x 2 = 7 still reaches the summary, while the row shows nothing.
        ByNameStatement s(company.connection());
        const int late = k.charge(QStringLiteral("后加"), "3.5");
        const int back = k.bill(StatementBill::Return, march(20), k.tube, "0");
        k.c.chargeLine(StatementBill::Return, back, k.tube, late, dec("2"));
        calculate(s, k.ht, marchStart, marchEnd);
        QCOMPARE(rowTexts(s), QStringList{"2012-03-20|钢管||0|0|12|0.1|0|||"});
        QCOMPARE(s.GetSummaryText(),
                 QStringLiteral("租费合计：0.00(元)+杂费7.00(元)   本期费用合计：7.00(元)"));
    }

    // The arrears text from the contract's monthly fee ledger and its rent receipts. March's
    // rent of 31 falls due on 10 April and is 21 days late at 0.001 by 30 April (0.651);
    // April's 30 falls due in May. Paid: 20 received on 20 April with 10 days' credit, 5 paid
    // back on 25 April with 5 days' (ruling on the direction), a deposit and a receipt after
    // the end left out: 20.2 - 5.025.
    void arrearsText_data() { unknownRuleKeepsOffsets_data(); }
    void arrearsText()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        RemoteConnection &c = company.connection();
        // Today is fixed so that due dates and late days are counted against a known date.
        Clock::setFixed(QDateTime(QDate(2012, 5, 1), QTime(9, 0)));
        Contract k = make(company, "arrears", false, 2);
        k.bill(StatementBill::Issue, march(1), k.tube, "10");
        // A cycle of one month, fees due on day 10, and a late rate of 0.001 per day.
        c.exec("update htkzb set jszq=1,znjqsrq=10 where ht_bh=:h", {{"h", k.ht}});
        c.exec("update htzl set znjbfb=0.001 where ht_bh=:h", {{"h", k.ht}});
        // Each receipt is a date, a kind, a direction and an amount.
        const std::tuple<QDate, int, int, const char *> receipts[] = {
            {QDate(2012, 4, 20), 1, 1, "20"},
            {QDate(2012, 4, 25), 1, 2, "5"},
            {QDate(2012, 4, 10), 2, 1, "100"},
            {QDate(2012, 5, 5), 1, 1, "50"}};
        for (const auto &[day, kind, direction, amount] : receipts)
            company.insert("jf", {{"ht_bh", k.ht},
                                  {"jfrq", day},
                                  {"fy_lx", kind},
                                  {"szfs", direction},
                                  {"fy", QVariant::fromValue(dec(amount))}});
        ByNameStatement s(c);
        VoiceRecorder voice;
        s.setVoice(voice);
        // Owed is 31 + 30 + 0.651 = 61.651, shown as 61.65. Paid is 20.2 - 5.025 = 15.175, shown
        // as 15.18. What is due is 61.651 - 15.175 = 46.476, shown as 46.48 rather than 61.65 -
        // 15.18 = 46.47.
        calculate(s, k.ht, QDate(2012, 4, 1), QDate(2012, 4, 30));
        QCOMPARE(s.GetArrearsText(), QStringLiteral("累计：61.65  已付:15.18  应付：46.48"));

        // A cycle of no months: the refusal once, no arrears text, the statement stands.
        c.exec("update htkzb set jszq=0 where ht_bh=:h", {{"h", k.ht}});
        calculate(s, k.ht, QDate(2012, 4, 1), QDate(2012, 4, 30));
        // The clock is cleared before the comparisons, because a failing QCOMPARE returns from the
        // slot and would leave it fixed for later cases.
        Clock::setFixed({});
        // Across both calculations the voice heard only the one refusal.
        QCOMPARE(voice.texts(), QStringList{latefeewalk::cycleRefusal()});
        QCOMPARE(s.GetArrearsText(), QString());
        QCOMPARE(s.rows().size(), 1);
    }

    // Names with a character outside GBK, Latin letters in both cases and a trailing blank
    // come in one order on both backends.
    void nameOrder_data() { unknownRuleKeepsOffsets_data(); }
    void nameOrder()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        Contract k = make(company, "names", false, 2);
        // Latin names with mixed case and a trailing blank, one name outside GBK, and two Chinese
        // names.
        const QStringList names{"扣板", "Zinc", "Beta ", "alpha", "䶮板", "钢板", "beta2"};
        QList<BillLine> lines;
        for (const QString &name : names) {
            const int cl = company.material(name);
            company.price(k.ht, cl, dec("0.1"));
            lines.append({company.specification(cl, QStringLiteral("1"), dec("1")), dec("1"), {}});
        }
        company.bill(StatementBill::Issue, k.ht, march(31), lines);
        ByNameStatement s(company.connection());
        calculate(s, k.ht, marchStart, marchEnd);
        QStringList shown;
        for (const byname::Row &r : s.rows())
            shown << r.clmc.trimmed();
        QCOMPARE(shown, (QStringList{"䶮板", "alpha", "Beta", "beta2", "Zinc", "钢板", "扣板"}));
    }

    // Names that differ only in letter case are one name to the database: the lines of one
    // day and price make one row under the smallest spelling, ordered among the other names
    // by day and price, and the arrears text's ledger, which posts the lines the statement
    // read, sums them as a ledger reading the contract does.
    void namesHeldEqual_data() { unknownRuleKeepsOffsets_data(); }
    void namesHeldEqual()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        RemoteConnection &c = company.connection();
        Contract k = make(company, "equal names", false, 2);
        // The same cycle, due day and late rate as in arrearsText.
        c.exec("update htkzb set jszq=1,znjqsrq=10 where ht_bh=:h", {{"h", k.ht}});
        c.exec("update htzl set znjbfb=0.001 where ht_bh=:h", {{"h", k.ht}});
        // Three spellings of one name, two of them at 0.1 and one at 0.03. Each count is a power
        // of two, so every sum shows which lines it took.
        const std::tuple<const char *, const char *, const char *> materials[] = {
            {"bEta", "0.1", "1"},
            {"Gamma", "0.1", "2"},
            {"Beta", "0.1", "4"},
            {"BETA", "0.03", "8"},
            {"alpha", "0.1", "16"}};
        QList<BillLine> lines;
        for (const auto &[name, price, pieces] : materials) {
            const int cl = company.material(QString::fromUtf8(name));
            company.price(k.ht, cl, dec(price));
            lines.append(
                {company.specification(cl, QStringLiteral("1"), dec("1")), dec(pieces), {}});
        }
        // 1 March issues all five lines, 2 March issues Beta and BETA again, and 20 March returns
        // the bEta line.
        company.bill(StatementBill::Issue, k.ht, march(1), lines);
        company.bill(StatementBill::Issue, k.ht, march(2), lines.mid(2, 2));
        company.bill(StatementBill::Return, k.ht, march(20), lines.mid(0, 1));
        Clock::setFixed(QDateTime(QDate(2012, 6, 1), QTime(9, 0)));
        ByNameStatement s(c);
        // Starting on 2 March folds the earlier lines into opening rows over 60 days. alpha has
        // 16, BETA has 8 + 8 = 16 at 0.03, and bEta's 1 with Beta's 4 + 4 makes 9 at 0.1. The
        // return counts 41 days: -1 x 41 x 0.1 = -4.1.
        calculate(s, k.ht, march(2), QDate(2012, 4, 30));
        const QString arrears = arrearsOfOwnLedger(c, k.ht, QDate(2012, 4, 30));
        Clock::setFixed({});
        // The balances run 16, 32, 41, 40, 42 across names, as one running sum.
        QCOMPARE(rowTexts(s), (QStringList{"2012-03-02|alpha|16||16|60|0.1|96|||",
                                           "2012-03-02|BETA|16||32|60|0.03|28.8|||",
                                           "2012-03-02|Beta|9||41|60|0.1|54|||",
                                           "2012-03-20|bEta||-1|40|41|0.1|-4.1|||",
                                           "2012-03-02|Gamma|2||42|60|0.1|12|||"}));
        QCOMPARE(s.GetArrearsText(), arrears);
        QVERIFY(!arrears.isEmpty());
    }

    // Over generated contracts with fees on their bills: each footer equals its total up to
    // the rounding of its rows; on a lease-out contract without over-returns the last
    // balance is what is out at the end; rows come nameless first, then by name, then in
    // the order of their creation; the arrears text, whose ledger posts the lines the
    // statement read, is the one of a ledger that reads the contract's movements itself.
    void generated_data() { unknownRuleKeepsOffsets_data(); }
    void generated()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        RemoteConnection &c = company.connection();
        contractgenerator::Options options;
        options.amountsToFourPlaces = true;
        // QINTRA_RENT_SEED moves the first of the eight seeds, so a failing seed named in what can
        // be run again.
        const quint64 first = qEnvironmentVariableIsSet("QINTRA_RENT_SEED")
                                  ? qEnvironmentVariable("QINTRA_RENT_SEED").toULongLong()
                                  : 20120301;
        for (quint64 seed = first; seed < first + 8; ++seed) {
            const contractgenerator::Contract g = contractgenerator::generate(seed, options);
            const int ht = contractgenerator::store(company, g, QStringLiteral("G%1").arg(seed));
            // Lease-out and sublease bills keep their headers in different tables.
            const char *header = g.sublease ? "zrdzz" : "fldzz";
            // Where integer division truncates, x - 5 * (x / 5) is x mod 5. Bill 12 gets yf 0.25,
            // cld 0 and scf 0.025, so the fees vary from bill to bill in a fixed way.
            c.exec(
                QStringLiteral("update %1 set yf=0.125*(dj_bh-5*(dj_bh/5)),cld=dj_bh-3*(dj_bh/3),"
                               "scf=0.005*(dj_bh-7*(dj_bh/7)) where ht_bh=:h")
                    .arg(QLatin1String(header)),
                {{"h", ht}});
            // A two-month cycle, fees due on day 5, and a late rate of 0.0007.
            c.exec("update htkzb set jszq=2,znjqsrq=5 where ht_bh=:h", {{"h", ht}});
            c.exec("update htzl set znjbfb=0.0007 where ht_bh=:h", {{"h", ht}});
            // The period begins 30 days after the first bill, so earlier bills fold into opening
            // rows, and it ends 10 days after the last.
            const QDate start = g.first.addDays(30), end = g.last.addDays(10);
            const QString what = QStringLiteral("seed %1, %2, rule %3")
                                     .arg(seed)
                                     .arg(g.sublease ? "sublease" : "lease-out")
                                     .arg(g.jsfs);
            ByNameStatement s(c);
            calculate(s, ht, start, end);
            checkFooters(s, what);
            checkOrder(s, what);
            QCOMPARE(s.GetArrearsText(), arrearsOfOwnLedger(c, ht, end));
            // Only priced materials are summed, since the statement gives no rows for the others.
            if (!g.sublease && !s.rows().isEmpty()) {
                Decimal out;
                const QMap<QString, Decimal> stock = contractgenerator::stockOf(g, end);
                for (const contractgenerator::Material &m : g.materials)
                    if (m.priced)
                        out += stock.value(m.clmc);
                // The last row that carries a balance holds the running balance at the end.
                // Date-only rows and fee rows leave ljs empty.
                std::optional<Decimal> last;
                for (const byname::Row &r : s.rows())
                    if (r.ljs)
                        last = r.ljs;
                QVERIFY2(last && *last == out, qPrintable(what));
            }
        }
    }

private:
    static QString arrearsOfOwnLedger(RemoteConnection &c, int ht, const QDate &end)
    {
        // The ledger reads the contract's movements itself, without storage, starting from its
        // first bill.
        THtzfjs ledger(c, 0);
        ledger.LoadContract(ht);
        ledger.SetDetailOptions(true, false);
        ledger.SetIncludeStorage(false);
        ledger.SetStartFromFirstBill(true);
        ledger.SetPeriod(Clock::today(), end);
        ledger.Calculate();
        const std::optional<latefeewalk::Walk> walk =
            ledgerWalk(c, ledger, ht, end, latefeewalk::statementArrears());
        // Without a walk the text is empty, as GetArrearsText is after the cycle refusal.
        if (!walk)
            return {};
        const Decimal owed = walk->charges + walk->lateFees;
        // Receipts and their credit are negated to give the amount paid. Each figure is rounded to
        // two places only when it is written, so what is due comes from the unrounded amounts.
        const Decimal paid = -(walk->receipts + walk->receiptCredit);
        auto fen = [](const Decimal &d) { return rentvalues::generalText(d.rounded(2)); };
        return QStringLiteral("累计：") + fen(owed) + QStringLiteral("  已付:") + fen(paid) +
               QStringLiteral("  应付：") + fen(owed - paid);
    }

    static void checkFooters(const ByNameStatement &s, const QString &what)
    {
        // A pointer to a Row member lets one loop sum any of the four fee columns.
        struct Column {
            std::optional<Decimal> byname::Row::*cell;
            Decimal total;
        };
        const byname::Totals &t = s.totals();
        const Column columns[] = {{&byname::Row::fy, s.rentTotal()},
                                  {&byname::Row::yf, t.freight},
                                  {&byname::Row::zxf, t.loading},
                                  {&byname::Row::df, t.bags}};
        // Each rounded cell lies within half a fen of its exact value, so n cells allow a gap of n
        // x 0.005. For example, three cells of 0.12 against an exact 0.375 differ by 0.015,
        // exactly the slack.
        const Decimal halfFen = dec("0.005");
        for (const Column &column : columns) {
            Decimal footer;
            Decimal slack;
            for (const byname::Row &r : s.rows())
                if (const std::optional<Decimal> &v = r.*column.cell) {
                    footer += *v;
                    slack += halfFen;
                }
            const Decimal gap = footer - column.total;
            QVERIFY2((gap.isNegative() ? -gap : gap) <= slack, qPrintable(what));
        }
    }

    static void checkOrder(const ByNameStatement &s, const QString &what)
    {
        const QList<byname::Row> &rows = s.rows();
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const byname::Row &a = rows[i - 1], &b = rows[i];
            bool ordered = false;
            // Nameless rows come first. Among named rows compareText decides, and equal names fall
            // back to the order of creation.
            if (a.clmc.isEmpty() != b.clmc.isEmpty())
                ordered = a.clmc.isEmpty();
            else if (const int byName = compareText(a.clmc, b.clmc))
                ordered = byName < 0;
            else
                ordered = a.created < b.created;
            QVERIFY2(ordered, qPrintable(what + QStringLiteral(", row %1").arg(i)));
        }
    }
};

// Registers the test class so that it runs with the others.
QINTRA_TEST(TestByNameStatement)
#include "tst_bynamestatement.moc"
