/*
 * Tests the period charges computed by `THtcf_js` on every backend. Each data row pairs a backend
 * with a `Build` that seeds one contract in a `RentCompany`. The expected outputs are the labelled
 * charges text and the money total as a string. `charges` calls `SetContract`, `SetPeriod` and
 * `Calculate` in that order before reading the results. The builds cover the hand-worked lease-out
 * and sublease scenarios of `rentscenario`, plus small contracts for rounding, cancelling signs,
 * missing prices, summed categories and an empty period. `summaryText` checks the combined summary
 * and that a second calculation drops the first contract's charges.
 */
#include "htcf_js.h"
#include "rentcases.h"
#include "rentscenario.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>
#include <functional>

using namespace rentcases;

namespace
{

// Builds a contract for one case and answers its key and whether it is a sublease.
using Build = std::function<std::pair<int, bool>(RentCompany &, const QString &htbh)>;

// Creates a customer, a contract with the given sublease flag and bag price, and one material with
// a specification of factor 1. The caller's `bills` receives the contract, specification and
// material keys to add its own bills. The pair it returns matches what a `Build` answers.
std::pair<int, bool> smallContract(RentCompany &c, const QString &htbh, bool sublease,
                                   const std::function<void(int ht, int spec, int cl)> &bills,
                                   const Decimal &bagPrice = Decimal())
{
    const int ht = c.contract(c.customer(QStringLiteral("费用客户")), htbh, sublease, 0, bagPrice);
    const int cl = c.material(QStringLiteral("钢管"));
    bills(ht, c.specification(cl, QStringLiteral("Φ48"), dec("1")), cl);
    return {ht, sublease};
}

} // namespace

// Registers `Build` with the meta-type system, so it can be a data column read back by `QFETCH`.
Q_DECLARE_METATYPE(Build)

// The period charges of a contract: the text of labelled amounts and the money total, on
// both backends, for the hand-worked March contracts and the edge cases of rounding, signs
// and categories.
class TestPeriodCharges : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void charges_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("total");
        const Build leaseOut = [](RentCompany &c, const QString &htbh) {
            return std::pair{rentscenario::leaseOut(c, htbh).ht_bh, false};
        };
        const Build sublease = [](RentCompany &c, const QString &htbh) {
            return std::pair{rentscenario::sublease(c, htbh).ht_bh, true};
        };
        // A write-off of 0.004 rounds to zero, yet its label is still written, with 0.00.
        const Build belowHalfCent = [](RentCompany &c, const QString &htbh) {
            return smallContract(c, htbh, false, [&c](int ht, int, int) {
                c.writeOff(ht, rentscenario::start, dec("0.004"));
            });
        };
        // A sublease where the same repair charge of 5 is on both the in bill and the return bill.
        // The two cancel to 0, so the category writes no text.
        const Build cancelling = [](RentCompany &c, const QString &htbh) {
            return smallContract(c, htbh, true, [&c](int ht, int spec, int cl) {
                const int bend = c.chargeType(QStringLiteral("维修费"), QStringLiteral("弯曲"));
                c.chargePrice(ht, cl, bend, dec("5"));
                const int in =
                    c.bill(StatementBill::SubleaseIn, ht, march(2), {{spec, dec("1"), {}}});
                const int out =
                    c.bill(StatementBill::SubleaseReturn, ht, march(3), {{spec, dec("1"), {}}});
                c.chargeLine(StatementBill::SubleaseIn, in, spec, bend, dec("1"));
                c.chargeLine(StatementBill::SubleaseReturn, out, spec, bend, dec("1"));
            });
        };
        // Three bags on a contract whose bag price is left empty produce no bag text and a total
        // of 0.00.
        const Build bagsWithoutPrice = [](RentCompany &c, const QString &htbh) {
            return smallContract(c, htbh, false, [&c](int ht, int spec, int) {
                c.bill(StatementBill::Issue, ht, march(2), {{spec, dec("1"), {}}},
                       {Decimal(), Decimal(), Decimal(), 3});
            });
        };
        // A return of 9 carrying two repair kinds, 3 × 2.5 = 7.5 and 2 × 1.25 = 2.5, summed into
        // one repair amount of 10. A loss charge of 1 × 30 = 30 is added, so the total is 40.
        const Build categories = [](RentCompany &c, const QString &htbh) {
            return smallContract(c, htbh, false, [&c](int ht, int spec, int cl) {
                const int bend = c.chargeType(QStringLiteral("维修费"), QStringLiteral("弯曲"));
                const int weld = c.chargeType(QStringLiteral("维修费"), QStringLiteral("补焊"));
                const int lost = c.chargeType(QStringLiteral("赔偿费"), QStringLiteral("丢失"));
                c.chargePrice(ht, cl, bend, dec("2.5"));
                c.chargePrice(ht, cl, weld, dec("1.25"));
                c.chargePrice(ht, cl, lost, dec("30"));
                const int back =
                    c.bill(StatementBill::Return, ht, march(31), {{spec, dec("9"), {}}});
                c.chargeLine(StatementBill::Return, back, spec, bend, dec("3"));
                c.chargeLine(StatementBill::Return, back, spec, weld, dec("2"));
                c.chargeLine(StatementBill::Return, back, spec, lost, dec("1"));
            });
        };
        // A sale of 1 × 0.125 = 0.125 rounds to 0.12 and a purchase of 3 × 0.045 = 0.135 rounds to
        // 0.14. Both are half-cent ties resolved to even, and the purchase is subtracted: 0.12 −
        // 0.14 = −0.02.
        const Build ties = [](RentCompany &c, const QString &htbh) {
            return smallContract(c, htbh, false, [&c](int ht, int spec, int) {
                c.bill(StatementBill::Sale, ht, march(4), {{spec, dec("1"), dec("0.125")}});
                c.bill(StatementBill::Purchase, ht, march(5), {{spec, dec("3"), dec("0.045")}});
            });
        };
        const Build nothing = [](RentCompany &c, const QString &htbh) {
            return smallContract(c, htbh, false, [](int, int, int) {});
        };
        // Every case runs on each backend, with the backend name opening the row tag.
        for (TestServer::Backend b : TestServer::backends()) {
            const QByteArray n = TestServer::backendName(b).toUtf8();
            QTest::addRow("%s: lease-out", n.constData())
                << b << leaseOut
                << QStringLiteral(
                       "+上车费：20.50(元)+卸车费：30.00(元)+运费：100.00(元)+袋费：7.50(元)"
                       "+维修费:10.00(元)-购买材料：45.00(元)+出售材料：360.00(元)"
                       "+丢赔材料价值：16.50(元)+折算差价：12.34(元)-报停费：-8.50(元)")
                << QStringLiteral("503.34");
            // The amounts sum to 10 + 90 + 6 − 5 − 120 = −19.00.
            QTest::addRow("%s: sublease", n.constData())
                << b << sublease
                << QStringLiteral(
                       "+上车费：10.00(元)+运费：90.00(元)+袋费：6.00(元)+维修费:-5.00(元)"
                       "-购买材料：120.00(元)")
                << QStringLiteral("-19.00");
            QTest::addRow("%s: below half a cent", n.constData())
                << b << belowHalfCent << QStringLiteral("+折算差价：0.00(元)")
                << QStringLiteral("0.00");
            QTest::addRow("%s: a category that cancels", n.constData())
                << b << cancelling << QString() << QStringLiteral("0.00");
            QTest::addRow("%s: bags without a bag price", n.constData())
                << b << bagsWithoutPrice << QString() << QStringLiteral("0.00");
            QTest::addRow("%s: categories in name order, summed", n.constData())
                << b << categories << QStringLiteral("+赔偿费:30.00(元)+维修费:10.00(元)")
                << QStringLiteral("40.00");
            QTest::addRow("%s: half-cent ties to even", n.constData())
                << b << ties << QStringLiteral("-购买材料：0.14(元)+出售材料：0.12(元)")
                << QStringLiteral("-0.02");
            QTest::addRow("%s: nothing in the period", n.constData())
                << b << nothing << QString() << QStringLiteral("0.00");
        }
    }

    void charges()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(Build, build);
        QFETCH(QString, text);
        QFETCH(QString, total);
        RentCompany &company = m_servers.company(backend);
        const auto [ht_bh, sublease] =
            build(company, QString::fromUtf8(QTest::currentDataTag()).right(15));
        THtcf_js charges(company.connection());
        // The flag from the build chooses which contract-kind text `SetContract` receives.
        charges.SetContract(ht_bh, sublease ? QStringLiteral("转租") : QStringLiteral("租出"));
        charges.SetPeriod(rentscenario::start, rentscenario::end);
        charges.Calculate();
        QCOMPARE(charges.GetChargesText(), text);
        // The total is compared as a string with two decimals, so "0.00" and "-0.02" are checked
        // exactly.
        QCOMPARE(charges.GetChargesTotal().toString(), total);
    }

    // The summary text of the engines that own the charges; a second calculation for
    // another contract starts from nothing.
    void summaryText_data() { addBackendRows(); }
    void summaryText()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        THtcf_js charges(company.connection());
        charges.SetContract(rentscenario::leaseOut(company, "summary").ht_bh, "租出");
        charges.SetPeriod(rentscenario::start, rentscenario::end);
        charges.Calculate();
        // A rent of 163.645 ties at the half cent and shows as 163.64. The grand total 666.98 is
        // 163.64 plus the lease-out charges of 503.34. The charges text sits between the rent and
        // the total.
        QCOMPARE(charges.summaryText(dec("163.645")),
                 QStringLiteral("租费合计：163.64(元)") + charges.GetChargesText() +
                     QStringLiteral("   本期费用合计：666.98(元)"));
        // A charge-free contract is calculated again on the same object, keeping the earlier
        // period. If the lease-out charges were still held, they would appear in this summary.
        charges.SetContract(company.contract(company.customer("无费用"), "none", false, 0), "租出");
        charges.Calculate();
        QCOMPARE(charges.summaryText(Decimal()),
                 QStringLiteral("租费合计：0.00(元)   本期费用合计：0.00(元)"));
    }
};

QINTRA_TEST(TestPeriodCharges)
#include "tst_periodcharges.moc"
