#include "bynamecontract.h"
#include "contractgenerator.h"
#include "htzfjs_zfqdjj.h"
#include "rentservers.h"
#include "rowcontract.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <functional>

using namespace bynamecontract;

namespace
{

// A dated price period of a material on the contract.
void pricePeriod(Contract &k, int cl, const QDate &from, const QDate &to, const char *price)
{
    k.c.insert(QStringLiteral("fdzfbz"), {{"ht_bh", k.ht},
                                          {"cl_bh", cl},
                                          {"yzlsl", 0},
                                          {"ksrq", from},
                                          {"jsrq", to},
                                          {"zjjg", QVariant::fromValue(dec(price))}});
}

// The Part's price of 1 a tube a day, doubled from the 16th to the 20th of March.
void doubledMidMarch(Contract &k)
{
    k.c.connection().exec(QStringLiteral("update zfbz set zjjg=1 where ht_bh=:h and cl_bh=:c"),
                          {{"h", k.ht}, {"c", k.tubeCl}});
    pricePeriod(k, k.tubeCl, march(16), march(20), "2");
}

// "date|name|出借|归还|起止日期|days|price|rent", empty cells empty.
QStringList tierTexts(const ByNameStatement &s)
{
    QStringList out;
    for (const byname::Row &r : s.rows())
        out << QStringList{r.rq.toString(QStringLiteral("yyyy-MM-dd")),
                           r.clmc,
                           number(r.cjs),
                           number(r.ghs),
                           r.qzrq,
                           r.ts ? QString::number(*r.ts) : QString(),
                           number(r.zjjg),
                           number(r.fy)}
                   .join(u'|');
    return out;
}

} // namespace

Q_DECLARE_METATYPE(byname::TierPass)

// The statements by material name with date-tiered prices, on small contracts worked out by
// hand on both backends: the split into a row per priced stretch, the sum with its blended
// price, and over generated contracts without price periods the plain statement's rows.
class TestTieredByName : public QObject
{
    Q_OBJECT

    RentServers m_servers;

    void addRow(const char *name, byname::TierPass pass, int jsfs, bool sublease,
                const Build &build, const QStringList &rows, const char *rent)
    {
        for (TestServer::Backend b : TestServer::backends())
            QTest::addRow("%s: %s", qPrintable(TestServer::backendName(b)), name)
                << b << pass << jsfs << sublease << build << rows << QString::fromLatin1(rent);
    }

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void tiers_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<byname::TierPass>("pass");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<bool>("sublease");
        QTest::addColumn<Build>("build");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("rent");
        using byname::TierPass;

        const Build issue = [](Contract &k) {
            doubledMidMarch(k);
            k.bill(StatementBill::Issue, march(10), k.tube, "10");
        };
        addRow("split, rule 0", TierPass::Split, 0, false, issue,
               {"2012-03-10|钢管|10||2012-03-10 - 2012-03-31|22|1|0",
                "2012-03-10|钢管|10|0|2012-03-10 - 2012-03-15|6|1|60",
                "2012-03-10|钢管|10|0|2012-03-16 - 2012-03-20|5|2|100",
                "2012-03-10|钢管|10|0|2012-03-21 - 2012-03-31|11|1|110"},
               "270");
        addRow("sum, rule 0", TierPass::Sum, 0, false, issue,
               {"2012-03-10|钢管|10||2012-03-10 - 2012-03-31|22|1.227|270"}, "270");
        // Under rule 1 the row is dated the day before its bill, whose fees get a row.
        addRow("split, rule 1", TierPass::Split, 1, false, issue,
               {"2012-03-10|||||||", "2012-03-09|钢管|10||2012-03-09 - 2012-03-31|22|1|0",
                "2012-03-09|钢管|10|0|2012-03-09 - 2012-03-15|7|1|70",
                "2012-03-09|钢管|10|0|2012-03-16 - 2012-03-20|5|2|100",
                "2012-03-09|钢管|10|0|2012-03-21 - 2012-03-31|11|1|110"},
               "280");
        addRow("sum, rule 1", TierPass::Sum, 1, false, issue,
               {"2012-03-10|||||||", "2012-03-09|钢管|10||2012-03-09 - 2012-03-31|22|1.273|280"},
               "280");

        // An opening row and a return of tubes, and couplers without periods beside them:
        // the return is cut with its sign over its 12 calendar days though it is charged 11;
        // the rows of each name come first, then the stretches grouped by their row.
        const Build withReturn = [](Contract &k) {
            doubledMidMarch(k);
            k.bill(StatementBill::Issue, QDate(2012, 2, 1), k.tube, "10");
            k.bill(StatementBill::Return, march(20), k.tube, "4");
            k.bill(StatementBill::Issue, march(10), k.coupler, "100");
        };
        addRow("split, a return and a material without periods", TierPass::Split, 2, false,
               withReturn,
               {"2012-03-01|钢管|10||2012-03-01 - 2012-03-31|31|1|0",
                "2012-03-20|钢管||-4|2012-03-20 - 2012-03-31|11|1|0",
                "2012-03-01|钢管|10|0|2012-03-01 - 2012-03-15|15|1|150",
                "2012-03-01|钢管|10|0|2012-03-16 - 2012-03-20|5|2|100",
                "2012-03-01|钢管|10|0|2012-03-21 - 2012-03-31|11|1|110",
                "2012-03-20|钢管|0|-4|2012-03-20 - 2012-03-20|1|2|-8",
                "2012-03-20|钢管|0|-4|2012-03-21 - 2012-03-31|11|1|-44",
                "2012-03-10|扣件|100||2012-03-10 - 2012-03-31|22|0.01|22"},
               "330");
        addRow("sum, a return and a material without periods", TierPass::Sum, 2, false, withReturn,
               {"2012-03-01|钢管|10||2012-03-01 - 2012-03-31|31|1.161|360",
                "2012-03-20|钢管||-4|2012-03-20 - 2012-03-31|11|1.182|-52",
                "2012-03-10|扣件|100||2012-03-10 - 2012-03-31|22|0.01|22"},
               "330");

        // A return on the period's last day is charged no day; its one-day stretch still
        // counts, and its price stays.
        addRow(
            "sum, a return charged no day", TierPass::Sum, 2, false,
            [](Contract &k) {
                doubledMidMarch(k);
                k.bill(StatementBill::Issue, march(25), k.tube, "10");
                k.bill(StatementBill::Return, march(31), k.tube, "4");
            },
            {"2012-03-25|钢管|10||2012-03-25 - 2012-03-31|7|1|70",
             "2012-03-31|钢管||-4|2012-03-31 - 2012-03-31|0|1|-4"},
            "66");

        // A reversed period from the 21st back to the 1st, left in older data, meets an
        // opening row of channel steel: its stretch of -19 days is shown as 0 days in the
        // split, and counts its -19 days in the sum.
        const Build reversed = [](Contract &k) {
            const int cl = k.c.material(QStringLiteral("槽钢"));
            k.c.price(k.ht, cl, dec("0.5552"));
            pricePeriod(k, cl, march(21), march(1), "0.04");
            k.bill(StatementBill::Issue, QDate(2012, 2, 15),
                   k.c.specification(cl, QStringLiteral("10#"), dec("1")), "171");
        };
        addRow("split, a reversed period", TierPass::Split, 0, false, reversed,
               {"2012-03-01|槽钢|171||2012-03-01 - 2012-03-31|31|0.5552|0",
                "2012-03-01|槽钢|171|0|2012-03-01 - 2012-03-20|20|0.5552|1898.78",
                "2012-03-01|槽钢|171|0|2012-03-21 - 2012-03-01|0|0.04|0",
                "2012-03-01|槽钢|171|0|2012-03-02 - 2012-03-31|30|0.5552|2848.18"},
               "4746.96");
        addRow("sum, a reversed period", TierPass::Sum, 0, false, reversed,
               {"2012-03-01|槽钢|171||2012-03-01 - 2012-03-31|31|0.871|4617"}, "4617");

        // Material taken in (negative) and sent back (positive) keep their signs.
        const Build sublease = [](Contract &k) {
            doubledMidMarch(k);
            k.bill(StatementBill::SubleaseIn, march(10), k.tube, "10");
            k.bill(StatementBill::SubleaseReturn, march(20), k.tube, "4");
        };
        addRow("sum, a sublease", TierPass::Sum, 2, true, sublease,
               {"2012-03-10|钢管|-10||2012-03-10 - 2012-03-31|22|1.227|-270",
                "2012-03-20|钢管||4|2012-03-20 - 2012-03-31|12|1.083|52"},
               "-218");
        addRow("split, a sublease", TierPass::Split, 2, true, sublease,
               {"2012-03-10|钢管|-10||2012-03-10 - 2012-03-31|22|1|0",
                "2012-03-20|钢管||4|2012-03-20 - 2012-03-31|12|1|0",
                "2012-03-10|钢管|-10|0|2012-03-10 - 2012-03-15|6|1|-60",
                "2012-03-10|钢管|-10|0|2012-03-16 - 2012-03-20|5|2|-100",
                "2012-03-10|钢管|-10|0|2012-03-21 - 2012-03-31|11|1|-110",
                "2012-03-20|钢管|0|4|2012-03-20 - 2012-03-20|1|2|8",
                "2012-03-20|钢管|0|4|2012-03-21 - 2012-03-31|11|1|44"},
               "-218");
    }
    void tiers()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(byname::TierPass, pass);
        QFETCH(int, jsfs);
        QFETCH(bool, sublease);
        QFETCH(Build, build);
        QFETCH(QStringList, rows);
        QFETCH(QString, rent);
        RentCompany &company = m_servers.company(backend);
        Contract k = make(company, rowContractNumber(), sublease, jsfs);
        build(k);
        ByNameStatement s(company.connection(), 0, pass);
        VoiceRecorder voice;
        s.setVoice(voice);
        calculate(s, k.ht, marchStart, marchEnd);
        QCOMPARE(tierTexts(s), rows);
        QCOMPARE(s.rentTotal(), dec(rent.toLatin1()));
        QCOMPARE(s.GetArrearsText(), QString());
        QCOMPARE(voice.texts(), QStringList());
    }

    // A sublease's loss charge on material taken in: the windows with dated prices charge it
    // as it stands, the plain statement negates it. Tubes of 6 metres at 0.1, 10 taken in on
    // the 5th under rule 0 (27 days, rent -162) with 2 of them lost at 20.
    void subleaseCharges_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<byname::TierPass>("pass");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<QString>("summary");
        const QString taken =
            QStringLiteral("租费合计：-162.00(元)+杂费40.00(元)   本期费用合计：-122.00(元)");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::addRow("%s: split", qPrintable(name))
                << b << byname::TierPass::Split << QStringLiteral("40") << taken;
            QTest::addRow("%s: sum", qPrintable(name))
                << b << byname::TierPass::Sum << QStringLiteral("40") << taken;
            QTest::addRow("%s: plain", qPrintable(name))
                << b << byname::TierPass::None << QStringLiteral("-40")
                << QStringLiteral(
                       "租费合计：-162.00(元)+杂费-40.00(元)   本期费用合计：-202.00(元)");
        }
    }
    void subleaseCharges()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(byname::TierPass, pass);
        QFETCH(QString, fee);
        QFETCH(QString, summary);
        RentCompany &company = m_servers.company(backend);
        Contract k = make(company, rowContractNumber(), true, 0);
        const int sixMetres = company.specification(k.tubeCl, QStringLiteral("6米"), dec("6"));
        const int lost = k.charge(QStringLiteral("丢失"), "20");
        const int in = k.bill(StatementBill::SubleaseIn, march(5), sixMetres, "10");
        k.c.chargeLine(StatementBill::SubleaseIn, in, sixMetres, lost, dec("2"));
        ByNameStatement s(company.connection(), 0, pass);
        calculate(s, k.ht, marchStart, marchEnd);
        QCOMPARE(rowTexts(s), QStringList{QStringLiteral("2012-03-05|钢管|-60||-60|27|0.1|-162||||"
                                                         "丢失=") +
                                          fee});
        QCOMPARE(s.totals().lossRepair, dec(fee.toLatin1()));
        QCOMPARE(s.GetSummaryText(), summary);
    }

    // A name longer than the column's 20 bytes finds its periods by the whole name.
    void longNameFindsItsPeriods_data() { backends(); }
    void longNameFindsItsPeriods()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        Contract k = make(company, "tier long name", false, 2);
        const QString name = QStringLiteral("盘扣式脚手架立杆四十八毫米");
        const int cl = company.material(name);
        company.price(k.ht, cl, dec("1"));
        pricePeriod(k, cl, march(16), march(20), "2");
        k.bill(StatementBill::Issue, march(10),
               company.specification(cl, QStringLiteral("L"), dec("1")), "1");
        ByNameStatement s(company.connection(), 0, byname::TierPass::Sum);
        calculate(s, k.ht, marchStart, marchEnd);
        QCOMPARE(s.rows().size(), 1);
        QVERIFY(s.rows()[0].clmc.size() < name.size());
        QCOMPARE(*s.rows()[0].fy, dec("27"));
    }

    // A reversed period that meets two rows in the case no rule covers: the message once,
    // the rows as they were.
    void reversedPeriodToldOnce_data() { backends(); }
    void reversedPeriodToldOnce()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        Contract k = make(company, "tier reversed", false, 2);
        pricePeriod(k, k.tubeCl, march(31), march(5), "0.5");
        k.bill(StatementBill::Issue, march(2), k.tube, "1");
        k.bill(StatementBill::Issue, march(3), k.tube, "1");
        ByNameStatement s(company.connection(), 0, byname::TierPass::Split);
        VoiceRecorder voice;
        s.setVoice(voice);
        calculate(s, k.ht, marchStart, marchEnd);
        QCOMPARE(voice.texts(), QStringList{THtzfjs_zfqdJJ::anomalyMessage()});
        QCOMPARE(tierTexts(s),
                 (QStringList{"2012-03-02|钢管|1||2012-03-02 - 2012-03-31|30|0.1|3",
                              "2012-03-03|钢管|1||2012-03-03 - 2012-03-31|29|0.1|2.9"}));
    }

    // Generated contracts without price periods: both windows give the plain statement's
    // rows, their rent summed from the rounded rows, and no arrears text.
    void withoutPeriods_data() { backends(); }
    void withoutPeriods()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        RemoteConnection &c = company.connection();
        contractgenerator::Options options;
        options.amountsToFourPlaces = true;
        for (quint64 seed = 20120322; seed < 20120326; ++seed) {
            const contractgenerator::Contract g = contractgenerator::generate(seed, options);
            const int ht = contractgenerator::store(company, g, QStringLiteral("T%1").arg(seed));
            const QDate start = g.first.addDays(30), end = g.last.addDays(10);
            ByNameStatement plain(c);
            calculate(plain, ht, start, end);
            Decimal rounded;
            for (const byname::Row &r : plain.rows())
                rounded += r.fy.value_or(Decimal());
            for (byname::TierPass pass : {byname::TierPass::Split, byname::TierPass::Sum}) {
                ByNameStatement s(c, 0, pass);
                calculate(s, ht, start, end);
                const QString what = QStringLiteral("seed %1, pass %2").arg(seed).arg(int(pass));
                QVERIFY2(rowTexts(s) == rowTexts(plain), qPrintable(what));
                QVERIFY2(s.rentTotal() == rounded, qPrintable(what));
                QVERIFY2(s.GetArrearsText().isEmpty(), qPrintable(what));
            }
        }
    }

private:
    static void backends()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        for (TestServer::Backend b : TestServer::backends())
            QTest::addRow("%s", qPrintable(TestServer::backendName(b))) << b;
    }
};

QINTRA_TEST(TestTieredByName)
#include "tst_tieredbyname.moc"
