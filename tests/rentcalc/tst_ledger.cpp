#include "clock.h"
#include "htzfjs.h"
#include "htzfjs_zfqda.h"
#include "operatorerror.h"
#include "remoteconnection.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;

namespace
{

// One material "钢管" of factor 1 at a price, on a contract of a day-count rule.
struct Small {
    int ht = 0;
    int cl = 0;
    int spec = 0;
};

Small smallContract(RentCompany &c, const QString &htbh, int jsfs, bool sublease = false,
                    const char *price = "1", const QString &clmc = QStringLiteral("钢管"))
{
    Small s;
    s.ht = c.contract(c.customer(QStringLiteral("台账客户")), htbh, sublease, jsfs);
    s.cl = c.material(clmc);
    s.spec = c.specification(s.cl, QStringLiteral("Φ48"), dec("1"));
    c.price(s.ht, s.cl, dec(price));
    return s;
}

void setColumn(RentCompany &c, const char *table, const char *column, int ht, const QVariant &value)
{
    c.connection().exec(QStringLiteral("update %1 set %2=:v where ht_bh=:h")
                            .arg(QLatin1String(table), QLatin1String(column)),
                        {{QStringLiteral("v"), value}, {QStringLiteral("h"), ht}});
}

// The contract loaded, split by month, over a period from its first bill or from `start`.
void calculate(THtzfjs &ledger, int ht, const QDate &start, const QDate &end,
               bool fromFirstBill = false, bool materialTotals = false)
{
    QVERIFY(ledger.LoadContract(ht));
    ledger.SetDetailOptions(true, false);
    ledger.SetPeriod(start, end);
    ledger.SetStartFromFirstBill(fromFirstBill);
    ledger.SetMaterialTotals(materialTotals);
    ledger.Calculate();
}

QString text(Money m)
{
    return m.toString(4);
}

// A unique contract number per row of a data-driven test.
QString tag(const char *prefix)
{
    static int n = 0;
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(++n);
}

} // namespace

// The monthly fee ledger of a contract on both backends: the rent of each movement posted
// into the calendar months by the day-count rule, the sundry charges of the period by month
// and category, the per-material totals, the storage rent, the contract's terms.
class TestLedger : public QObject
{
    Q_OBJECT

    RentServers m_servers;

    RentCompany &company(TestServer::Backend backend) { return m_servers.company(backend); }

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2012, 6, 15), QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }
    void cleanupTestCase() { m_servers.stop(); }

    // Rule 0, price 0.05: 100 out on 20 March, 40 back on 10 April, period end 30 April.
    void workedExample_data() { addBackendRows(); }
    void workedExample()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("W"), 0, false, "0.05");
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 3, 20), {{s.spec, dec("100"), {}}});
        c.bill(StatementBill::Return, s.ht, QDate(2012, 4, 10), {{s.spec, dec("40"), {}}});
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, s.ht, QDate(2012, 4, 1), QDate(2012, 4, 30), false, true);
        QCOMPARE(text(ledger.GetMonthRent(2012, 3)), QStringLiteral("60.0000"));
        QCOMPARE(text(ledger.GetMonthRent(2012, 4)), QStringLiteral("108.0000"));
        QCOMPARE(text(ledger.GetMonthRent(2012, 5)), QStringLiteral("0.0000"));
        // The material total is clipped to the period: April alone.
        QCOMPARE(text(ledger.GetRentByMaterial(QStringLiteral("钢管"))),
                 QStringLiteral("108.0000"));
        QCOMPARE(ledger.GetStartDate(), QDate(2012, 4, 1));
    }

    // Out on 10 May, back on 20 May: the days each rule charges.
    void dayCountRules_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("jsfs");
        QTest::addColumn<int>("days");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray n = TestServer::backendName(b).toUtf8();
            for (const auto &[jsfs, days] : {std::pair{0, 10}, {1, 10}, {2, 11}, {3, 9}, {4, 10}})
                QTest::addRow("%s: rule %d", n.constData(), jsfs) << b << jsfs << days;
            QTest::addRow("%s: rule 9 as rule 2", n.constData()) << b << 9 << 11;
        }
    }
    void dayCountRules()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, jsfs);
        QFETCH(int, days);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("D"), jsfs);
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 5, 10), {{s.spec, dec("1"), {}}});
        c.bill(StatementBill::Return, s.ht, QDate(2012, 5, 20), {{s.spec, dec("1"), {}}});
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, s.ht, QDate(2012, 5, 1), QDate(2012, 5, 31), false, true);
        QCOMPARE(ledger.GetMonthRent(2012, 5), Money::fromDecimal(Decimal(days)));
        QCOMPARE(ledger.GetRentByMaterial(QStringLiteral("钢管")),
                 Money::fromDecimal(Decimal(days)));
    }

    // A movement over three months, and one after the period end.
    void monthsOfAMovement_data() { addBackendRows(); }
    void monthsOfAMovement()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("M"), 2);
        c.bill(StatementBill::Issue, s.ht, QDate(2011, 12, 20), {{s.spec, dec("1"), {}}});
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 2, 11), {{s.spec, dec("50"), {}}});
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, s.ht, QDate(2012, 2, 1), QDate(2012, 2, 10), false, true);
        QCOMPARE(text(ledger.GetMonthRent(2011, 12)), QStringLiteral("12.0000"));
        QCOMPARE(text(ledger.GetMonthRent(2012, 1)), QStringLiteral("31.0000"));
        QCOMPARE(text(ledger.GetMonthRent(2012, 2)), QStringLiteral("10.0000"));
        QCOMPARE(text(ledger.GetRentByMaterial(QStringLiteral("钢管"))), QStringLiteral("10.0000"));
        // The same movement kept as detail rows, one per month piece.
        ledger.SetDetailOptions(true, true);
        ledger.Calculate();
        QCOMPARE(ledger.detailRows().size(), 3);
        const LedgerDetailRow &first = ledger.detailRows().first();
        QCOMPARE(first.kssj, QDate(2011, 12, 20));
        QCOMPARE(first.jssj, QDate(2011, 12, 31));
        QCOMPARE(first.ts, 12);
        QCOMPARE(std::pair(first.nf, first.yf), std::pair(2011, 12));
    }

    // Sublease: material taken in costs, material sent back stops the cost.
    void sublease_data() { addBackendRows(); }
    void sublease()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("S"), 0, true, "0.5");
        c.bill(StatementBill::SubleaseIn, s.ht, QDate(2012, 5, 11), {{s.spec, dec("10"), {}}});
        c.bill(StatementBill::SubleaseReturn, s.ht, QDate(2012, 6, 1), {{s.spec, dec("10"), {}}},
               {dec("40"), dec("-20"), Decimal(), 0});
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, s.ht, QDate(), QDate(2012, 6, 30), true, true);
        QVERIFY(!ledger.IsLeaseOut());
        QCOMPARE(ledger.GetStartDate(), QDate(2012, 5, 11));
        QCOMPARE(text(ledger.GetMonthRent(2012, 5)), QStringLiteral("-105.0000"));
        QCOMPARE(text(ledger.GetMonthRent(2012, 6)), QStringLiteral("0.0000"));
        QCOMPARE(text(ledger.GetRentByMaterial(QStringLiteral("钢管"))),
                 QStringLiteral("-105.0000"));
        QCOMPARE(text(ledger.GetMonthFreight(2012, 6)), QStringLiteral("40.0000"));
        QCOMPARE(text(ledger.GetMonthLoadingFee(2012, 6)), QStringLiteral("-20.0000"));
    }

    // The March 2024 contracts worked by hand for the statements: February and March rent,
    // each sundry charge in its month, and the March rent equal to engine A's.
    void scenarioMonths_data() { addBackendRows(); }
    void scenarioMonths()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const int ht = rentscenario::leaseOut(c, tag("L")).ht_bh;
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, ht, Clock::today(), rentscenario::end, true);
        QCOMPARE(ledger.GetStartDate(), QDate(2024, 2, 10));
        QCOMPARE(text(ledger.GetMonthRent(2024, 2)), QStringLiteral("138.0000"));
        QCOMPARE(text(ledger.GetMonthRent(2024, 3)), QStringLiteral("163.6500"));
        QCOMPARE(text(ledger.GetMonthRent(2024, 4)), QStringLiteral("0.0000"));
        QCOMPARE(text(ledger.GetMonthBagFee(2024, 3)), QStringLiteral("7.5000"));
        QCOMPARE(text(ledger.GetMonthLoadingFee(2024, 3)), QStringLiteral("20.5000"));
        QCOMPARE(text(ledger.GetMonthFreight(2024, 3)), QStringLiteral("100.0000"));
        QCOMPARE(text(ledger.GetMonthUnloadingFee(2024, 3)), QStringLiteral("30.0000"));
        QCOMPARE(text(ledger.GetMonthTrade(2024, 3)), QStringLiteral("343.8400"));
        QCOMPARE(ledger.GetMonthTradeB(2024, 3), ledger.GetMonthTrade(2024, 3));
        QCOMPARE(text(ledger.GetMonthSuspension(2024, 3)), QStringLiteral("-8.5000"));
        int repair = 0;
        for (const Tzf_lb &category : ledger.categories())
            if (category.zflb == QStringLiteral("维修费"))
                repair = category.zflb_bh;
        QCOMPARE(text(ledger.GetMonthLossByCategory(repair, 2024, 3)), QStringLiteral("10.0000"));
        QCOMPARE(text(ledger.GetLossTotalByCategory(repair)), QStringLiteral("10.0000"));
        QCOMPARE(text(ledger.GetMonthLossByCategory(-1, 2024, 3)), QStringLiteral("0.0000"));
        QCOMPARE(text(ledger.GetLossTotalByCategory(-1)), QStringLiteral("0.0000"));
        // 7.5 + 20.5 + 30 + 100 + 10; 7.5 + 343.84 + 10; rent and all of them with suspension.
        QCOMPARE(text(ledger.GetMonthSundryFees(2024, 3)), QStringLiteral("168.0000"));
        QCOMPARE(text(ledger.GetMonthMaterialCharges(2024, 3)), QStringLiteral("361.3400"));
        QCOMPARE(text(ledger.GetMonthTotal(2024, 3)), QStringLiteral("666.9900"));

        THtzfjs_zfqdA a(c.connection());
        a.SetContract(ht);
        a.SetStartDate(rentscenario::start);
        a.SetEndDate(rentscenario::end);
        a.Calculate();
        QCOMPARE(ledger.GetMonthRent(2024, 3), Money::fromDecimal(a.rentTotal()));

        // Running it again gives the same cells.
        ledger.Calculate();
        QCOMPARE(text(ledger.GetMonthTotal(2024, 3)), QStringLiteral("666.9900"));
    }

    // The sublease scenario's charges: loss on material sent back counts negative, every
    // freight and bag positive.
    void subleaseScenario_data() { addBackendRows(); }
    void subleaseScenario()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const int ht = rentscenario::sublease(c, tag("U")).ht_bh;
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, ht, Clock::today(), rentscenario::end, true);
        QCOMPARE(text(ledger.GetMonthFreight(2024, 3)), QStringLiteral("90.0000"));
        QCOMPARE(text(ledger.GetMonthLoadingFee(2024, 3)), QStringLiteral("10.0000"));
        QCOMPARE(text(ledger.GetMonthBagFee(2024, 3)), QStringLiteral("6.0000"));
        // Purchases count negative on every contract: 2 × 6 × 10.
        QCOMPARE(text(ledger.GetMonthTrade(2024, 3)), QStringLiteral("-120.0000"));
        QCOMPARE(text(ledger.GetMonthSundryFees(2024, 3)), QStringLiteral("101.0000"));
        // Rule 2: 600 m from 10 Feb, 60 m from 11 Mar, 300 m sent back on 21 Mar counts from
        // the 22nd: −(600 × 31 + 60 × 21 − 300 × 10) × 0.01.
        QCOMPARE(text(ledger.GetMonthRent(2024, 3)), QStringLiteral("-168.6000"));
    }

    // Fees whose amount is 0 leave their cell alone; a fee the company pays is negative; a
    // category made after the contract was loaded is not in the list and is dropped.
    void sundryEdges_data() { addBackendRows(); }
    void sundryEdges()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("F"), 0);
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 5, 3), {{s.spec, dec("1"), {}}},
               {Decimal(), dec("-20"), Decimal(), 0});
        THtzfjs ledger(c.connection(), 0);
        QVERIFY(ledger.LoadContract(s.ht));
        const int late = c.chargeType(QStringLiteral("新类别%1").arg(s.ht), QStringLiteral("新"));
        c.chargePrice(s.ht, s.cl, late, dec("3"));
        const int back =
            c.bill(StatementBill::Return, s.ht, QDate(2012, 5, 4), {{s.spec, dec("1"), {}}});
        c.chargeLine(StatementBill::Return, back, s.spec, late, dec("1"));
        ledger.SetDetailOptions(true, false);
        ledger.SetPeriod(QDate(2012, 5, 1), QDate(2012, 5, 31));
        ledger.Calculate();
        QCOMPARE(text(ledger.GetMonthLoadingFee(2012, 5)), QStringLiteral("-20.0000"));
        QCOMPARE(text(ledger.GetMonthFreight(2012, 5)), QStringLiteral("0.0000"));
        QCOMPARE(text(ledger.GetMonthSundryFees(2012, 5)), QStringLiteral("-20.0000"));
        // Loaded again, the new category is listed and counts.
        calculate(ledger, s.ht, QDate(2012, 5, 1), QDate(2012, 5, 31));
        QCOMPARE(text(ledger.GetMonthSundryFees(2012, 5)), QStringLiteral("-17.0000"));
    }

    // The period start from the contract's first bill: the first issue, a return dated
    // earlier still, or the lease start when there is no issue.
    void startFromFirstBill_data() { addBackendRows(); }
    void startFromFirstBill()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("B"), 0);
        setColumn(c, "htzl", "czsj", s.ht, QDate(2012, 1, 5));
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, s.ht, Clock::today(), Clock::today(), true);
        QCOMPARE(ledger.GetStartDate(), QDate(2012, 1, 5));
        c.bill(StatementBill::Storage, s.ht, QDate(2012, 1, 1), {{s.spec, dec("1"), {}}});
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 3, 1), {{s.spec, dec("1"), {}}});
        calculate(ledger, s.ht, Clock::today(), Clock::today(), true);
        QCOMPARE(ledger.GetStartDate(), QDate(2012, 3, 1));
        c.bill(StatementBill::Return, s.ht, QDate(2012, 2, 1), {{s.spec, dec("1"), {}}});
        calculate(ledger, s.ht, Clock::today(), Clock::today(), true);
        QCOMPARE(ledger.GetStartDate(), QDate(2012, 2, 1));
        calculate(ledger, s.ht, QDate(2012, 4, 1), Clock::today(), false);
        QCOMPARE(ledger.GetStartDate(), QDate(2012, 4, 1));
    }

    // The contract's terms, each as loaded, with the late-fee day kept within 1 to 27 and
    // the raise start by the company's setting.
    void terms_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QVariant>("znjqsrq");
        QTest::addColumn<int>("lateFeeDay");
        QTest::addColumn<QDate>("leaseEnd");
        QTest::addColumn<int>("raiseRule");
        QTest::addColumn<QDate>("raiseStart");
        const QDate today(2012, 6, 15);
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray n = TestServer::backendName(b).toUtf8();
            auto row = [&](const char *name) {
                return &QTest::addRow("%s: %s", n.constData(), name);
            };
            *row("day 0, end of month, next day")
                << b << QVariant(0) << 1 << QDate(2012, 1, 31) << 0 << QDate(2012, 2, 1);
            *row("day 28, end of month, next month")
                << b << QVariant(28) << 1 << QDate(2012, 1, 31) << 1 << QDate(2012, 2, 1);
            *row("day 31, mid-month, next day")
                << b << QVariant(31) << 1 << QDate(2012, 1, 15) << 0 << QDate(2012, 1, 16);
            *row("day 27, mid-month, next month")
                << b << QVariant(27) << 27 << QDate(2012, 1, 15) << 1 << QDate(2012, 2, 1);
            *row("empty day, other rule value")
                << b << QVariant() << 1 << QDate(2012, 12, 15) << 5 << QDate(2013, 1, 1);
            *row("no lease end: today") << b << QVariant(10) << 10 << QDate() << 0 << today;
        }
    }
    void terms()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QVariant, znjqsrq);
        QFETCH(int, lateFeeDay);
        QFETCH(QDate, leaseEnd);
        QFETCH(int, raiseRule);
        QFETCH(QDate, raiseStart);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("T"), 3);
        setColumn(c, "htkzb", "znjqsrq", s.ht, znjqsrq);
        setColumn(c, "htzl", "jssj", s.ht, leaseEnd.isValid() ? QVariant(leaseEnd) : QVariant());
        const std::pair<const char *, const char *> values[] = {
            {"htkzb.tzzf", "0.2"},  {"htkzb.df", "1.5"},    {"htzl.znjbfb", "0.0005"},
            {"htzl.scf", "12.5"},   {"htzl.xcf", "8"},      {"htzl.clyf", "30.25"},
            {"htzl.czsj", nullptr}, {"htkzb.jszq", nullptr}};
        for (const auto &[column, value] : values) {
            const QString name = QString::fromLatin1(column);
            const QString table = name.section(u'.', 0, 0), field = name.section(u'.', 1);
            setColumn(c, qPrintable(table), qPrintable(field), s.ht,
                      value ? QVariant::fromValue(dec(value)) : QVariant());
        }
        THtzfjs ledger(c.connection(), raiseRule);
        QVERIFY(ledger.LoadContract(s.ht));
        QCOMPARE(ledger.GetLateFeeStartDay(), lateFeeDay);
        QCOMPARE(ledger.GetRaiseStartDate(), raiseStart);
        QCOMPARE(ledger.GetLeaseEnd(), leaseEnd);
        QCOMPARE(ledger.GetLeaseStart(), QDate());
        QCOMPARE(ledger.GetCustomerName(), QStringLiteral("台账客户"));
        QVERIFY(ledger.IsLeaseOut());
        QCOMPARE(ledger.GetSettleCycle(), 1); // empty cycle: one month
        QCOMPARE(text(ledger.GetRaiseRate()), QStringLiteral("0.2000"));
        QCOMPARE(text(ledger.GetLateFeeRate()), QStringLiteral("0.0005"));
        QCOMPARE(text(ledger.GetBagFeePrice()), QStringLiteral("1.5000"));
        QCOMPARE(text(ledger.GetLoadingFeeRate()), QStringLiteral("12.5000"));
        QCOMPARE(text(ledger.GetUnloadingFeeRate()), QStringLiteral("8.0000"));
        QCOMPARE(text(ledger.GetFreightRate()), QStringLiteral("30.2500"));
    }

    // A contract whose customer is missing is not found; a cycle of 0 months stops a walk
    // over cycles with a message; a switch set before loading is reset by the load.
    void loadEdges_data() { addBackendRows(); }
    void loadEdges()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("E"), 0);
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 5, 1), {{s.spec, dec("1"), {}}});
        setColumn(c, "htkzb", "jszq", s.ht, 0);
        THtzfjs ledger(c.connection(), 0);
        ledger.SetMaterialTotals(true);
        ledger.SetStartFromFirstBill(false);
        QVERIFY(ledger.LoadContract(s.ht));
        QCOMPARE(ledger.GetSettleCycle(), 0);
        try {
            ledger.RequireSettleCycle();
            QFAIL("a cycle of 0 months was accepted");
        } catch (const OperatorError &e) {
            QVERIFY(e.message().contains(QStringLiteral("结算周期")));
        }
        ledger.SetDetailOptions(true, false);
        ledger.SetPeriod(Clock::today(), QDate(2012, 5, 31));
        ledger.Calculate();
        QCOMPARE(ledger.GetStartDate(), QDate(2012, 5, 1)); // from the first bill again
        QCOMPARE(text(ledger.GetRentByMaterial(QStringLiteral("钢管"))), QStringLiteral("0.0000"));
        QCOMPARE(text(ledger.GetMonthRent(2012, 5)), QStringLiteral("31.0000"));

        setColumn(c, "htkzb", "jszq", s.ht, 2);
        QCOMPARE(ledger.LoadContract(s.ht), true);
        QCOMPARE(ledger.RequireSettleCycle(), 2);
        setColumn(c, "htkzb", "khdabh", s.ht, -1);
        QCOMPARE(ledger.LoadContract(s.ht), false);
        QCOMPARE(ledger.GetCustomerName(), QString());
        QCOMPARE(ledger.GetSettleCycle(), 0);
        QVERIFY(!ledger.IsLeaseOut());
    }

    // Material names are matched as the database compares text: surrounding blanks and
    // letter case aside, so every name finds its rent.
    void materialNames_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("rent");
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray n = TestServer::backendName(b).toUtf8();
            QTest::addRow("%s: same", n.constData()) << b << "钢管A"
                                                     << "钢管A"
                                                     << "31.0000";
            QTest::addRow("%s: blanks around the argument", n.constData()) << b << "钢管A"
                                                                           << "  钢管A "
                                                                           << "31.0000";
            QTest::addRow("%s: letter case", n.constData()) << b << "钢管a"
                                                            << "钢管A"
                                                            << "31.0000";
            QTest::addRow("%s: stored with a trailing blank", n.constData()) << b << "钢管A "
                                                                             << "钢管A"
                                                                             << "31.0000";
            QTest::addRow("%s: another name", n.constData()) << b << "钢管A"
                                                             << "钢管B"
                                                             << "0.0000";
            QTest::addRow("%s: empty", n.constData()) << b << "钢管A"
                                                      << ""
                                                      << "0.0000";
        }
    }
    void materialNames()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(QString, rent);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("N"), 2, false, "1", stored);
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 5, 1), {{s.spec, dec("1"), {}}});
        THtzfjs ledger(c.connection(), 0);
        calculate(ledger, s.ht, QDate(2012, 5, 1), QDate(2012, 5, 31), false, true);
        QCOMPARE(text(ledger.GetRentByMaterial(asked)), rent);
    }

    // Materials follow the company's order of names (pinyin: 钢 gang before 扣 kou), not
    // their code points (扣 U+6263 before 钢 U+94A2), in the totals and in the detail rows.
    void materialOrder_data() { addBackendRows(); }
    void materialOrder()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("O"), 2, false, "1", QStringLiteral("扣件"));
        const int tube = c.material(QStringLiteral("钢管"));
        const int tubeSpec = c.specification(tube, QStringLiteral("Φ48"), dec("1"));
        c.price(s.ht, tube, dec("2"));
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 5, 1),
               {{s.spec, dec("1"), {}}, {tubeSpec, dec("1"), {}}});
        THtzfjs ledger(c.connection(), 0);
        QVERIFY(ledger.LoadContract(s.ht));
        ledger.SetDetailOptions(false, true);
        ledger.SetPeriod(QDate(2012, 5, 1), QDate(2012, 5, 31));
        ledger.SetMaterialTotals(true);
        ledger.Calculate();
        const QStringList order{QStringLiteral("钢管"), QStringLiteral("扣件")};
        QCOMPARE(ledger.materialNames(), order);
        QStringList detailNames;
        for (const LedgerDetailRow &row : ledger.detailRows())
            detailNames << row.clmc;
        QCOMPARE(detailNames, order);
        QCOMPARE(text(ledger.GetRentByMaterial(QStringLiteral("钢管"))), QStringLiteral("62.0000"));
    }

    // Storage rent through the server, rule 2, May 2012: 10 stored on the 10th and returned
    // on the 20th, 10 more stored on the 10th and still in store, 5 of a material without a
    // price; a batch stored before the period counts from the period start.
    void storageRent_data() { addBackendRows(); }
    void storageRent()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = company(backend);
        const Small s = smallContract(c, tag("Z"), 2, false, "0.1");
        const int other = c.material(QStringLiteral("无价材料"));
        const int otherSpec = c.specification(other, QStringLiteral("X"), dec("1"));
        c.bill(StatementBill::Issue, s.ht, QDate(2012, 5, 1), {{s.spec, dec("1"), {}}});
        c.bill(StatementBill::Storage, s.ht, QDate(2012, 4, 20), {{s.spec, dec("3"), {}}});
        c.bill(StatementBill::Storage, s.ht, QDate(2012, 5, 10),
               {{s.spec, dec("12"), {}}, {otherSpec, dec("5"), {}}});
        c.bill(StatementBill::Storage, s.ht, QDate(2012, 5, 10), {{s.spec, dec("8"), {}}});
        c.bill(StatementBill::StorageReturn, s.ht, QDate(2012, 5, 20), {{s.spec, dec("10"), {}}});
        c.bill(StatementBill::Storage, s.ht, QDate(2012, 6, 2), {{s.spec, dec("50"), {}}});
        THtzfjs ledger(c.connection(), 0);
        QVERIFY(ledger.LoadContract(s.ht));
        ledger.SetDetailOptions(true, false);
        ledger.SetPeriod(QDate(2012, 5, 1), QDate(2012, 5, 31));
        ledger.SetStartFromFirstBill(false);
        ledger.Calculate();
        QCOMPARE(text(ledger.GetStorageRent()), QStringLiteral("0.0000")); // option off
        ledger.SetIncludeStorage(true);
        ledger.Calculate();
        // The batch of 3 from the 1st: returned first, 3 × 20 days; the batch of 20 from the
        // 11th: 7 × 10 days to the return, 13 × 21 days to the end. × 0.1.
        QCOMPARE(text(ledger.GetStorageRent()), QStringLiteral("40.3000"));
        ledger.Calculate();
        QCOMPARE(text(ledger.GetStorageRent()), QStringLiteral("40.3000"));
        QVERIFY(ledger.LoadContract(s.ht));
        QCOMPARE(text(ledger.GetStorageRent()), QStringLiteral("0.0000"));
    }
};

QINTRA_TEST(TestLedger)
#include "tst_ledger.moc"
