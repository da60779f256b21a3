#include "clock.h"
#include "monthlydetail.h"
#include "remoteconnection.h"
#include "rentcases.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

using namespace rentcases;

namespace
{

// A contract number per contract of the class.
QString tag()
{
    static int n = 0;
    return QStringLiteral("YZ%1").arg(++n);
}

// "Djssj: rent raise total" per row.
QStringList texts(const QList<MonthlyDetailRow> &rows)
{
    QStringList out;
    for (const MonthlyDetailRow &r : rows)
        out << QStringLiteral("%1: %2 %3 %4")
                   .arg(r.Djssj(), r.Dzf.toString(), r.Dtzzf.toString(), r.Dhj.toString());
    return out;
}

} // namespace

// The monthly settlement detail through the real monthly fee ledger on both backends: cycles
// of whole calendar months from the first bill, the rent increase judged per month, rows only
// for cycles that cost something.
class TestMonthlyDetail : public QObject
{
    Q_OBJECT

    RentServers m_servers;

    // A lease-out contract on rule 2 with 10 tubes at 1 a day going out on `out`, and a raise
    // of 0.2 from the day after `leaseEnd`.
    int contract(RentCompany &c, const QDate &out, const QDate &leaseEnd = QDate(2030, 12, 31))
    {
        const int ht = c.contract(c.customer(QStringLiteral("明细客户")), tag(), false, 2);
        const int cl = c.material(QStringLiteral("钢管"));
        const int spec = c.specification(cl, QStringLiteral("Φ48"), dec("1"));
        c.price(ht, cl, dec("1"));
        c.bill(StatementBill::Issue, ht, out, {{spec, dec("10"), {}}});
        c.connection().exec(QStringLiteral("update htzl set jssj=:d where ht_bh=:h"),
                            {{QStringLiteral("d"), leaseEnd}, {QStringLiteral("h"), ht}});
        c.connection().exec(
            QStringLiteral("update htkzb set tzzf=:r where ht_bh=:h"),
            {{QStringLiteral("r"), QStringLiteral("0.2")}, {QStringLiteral("h"), ht}});
        return ht;
    }

    QList<MonthlyDetailRow> calculate(RentCompany &c, int ht, int months, const QDate &closing)
    {
        MonthlyDetail detail(c.connection(), 0);
        if (!detail.LoadContract(ht))
            return {};
        return detail.Calculate(months, closing, {});
    }

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2012, 9, 1), QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }
    void cleanupTestCase() { m_servers.stop(); }

    void cycles_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QDate>("out");
        QTest::addColumn<QDate>("leaseEnd");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("closing");
        QTest::addColumn<QStringList>("rows");
        const QDate never(2030, 12, 31);
        const QDate may15(2012, 5, 15); // the raise starts on 16 May
        for (TestServer::Backend b : TestServer::backends()) {
            const QString n = TestServer::backendName(b) + u'-';
            // March 17 days, April 30, May 31; June 30, July 31, August to the 20th: × 10.
            QTest::newRow(qPrintable(n + "three-month cycles from the 15th"))
                << b << QDate(2012, 3, 15) << never << 3 << QDate(2012, 8, 20)
                << QStringList{"2012-03-15 - 2012-05-31: 780.0000 0.0000 780.0000",
                               "2012-06-01 - 2012-08-20: 810.0000 0.0000 810.0000"};
            QTest::newRow(qPrintable(n + "closing before the first bill"))
                << b << QDate(2012, 3, 15) << never << 3 << QDate(2012, 3, 14) << QStringList{};
            // May is judged by the 1st, before the raise; June by its 1st, after it.
            QTest::newRow(qPrintable(n + "raise judged by the 1st of each month"))
                << b << QDate(2012, 4, 1) << may15 << 1 << QDate(2012, 6, 30)
                << QStringList{"2012-04-01 - 2012-04-30: 300.0000 0.0000 300.0000",
                               "2012-05-01 - 2012-05-31: 310.0000 0.0000 310.0000",
                               "2012-06-01 - 2012-06-30: 300.0000 60.0000 360.0000"};
            // A cycle starting on the 20th judges its first month by that day: May is raised.
            QTest::newRow(qPrintable(n + "raise judged by the cycle's start"))
                << b << QDate(2012, 5, 20) << may15 << 1 << QDate(2012, 6, 30)
                << QStringList{"2012-05-20 - 2012-05-31: 120.0000 24.0000 144.0000",
                               "2012-06-01 - 2012-06-30: 300.0000 60.0000 360.0000"};
            // April from the 10th (21 days), May, June in one cycle: only June is raised.
            QTest::newRow(qPrintable(n + "raise inside a cycle"))
                << b << QDate(2012, 4, 10) << may15 << 3 << QDate(2012, 6, 30)
                << QStringList{"2012-04-10 - 2012-06-30: 820.0000 60.0000 880.0000"};
        }
    }
    void cycles()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QDate, out);
        QFETCH(QDate, leaseEnd);
        QFETCH(int, months);
        QFETCH(QDate, closing);
        QFETCH(QStringList, rows);
        RentCompany &c = m_servers.company(backend);
        QCOMPARE(texts(calculate(c, contract(c, out, leaseEnd), months, closing)), rows);
    }

    // A cycle that costs nothing gives no row: the material back before the second cycle.
    void zeroCycleGivesNoRow_data() { addBackendRows(); }
    void zeroCycleGivesNoRow()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &c = m_servers.company(backend);
        const int ht = contract(c, QDate(2012, 3, 15));
        const int spec = c.connection()
                             .query(QStringLiteral("select m.clgg_bh from fldmxz m,fldzz z where "
                                                   "m.dj_bh=z.dj_bh and z.ht_bh=:h"),
                                    {{QStringLiteral("h"), ht}})
                             .rows.first()
                             .first()
                             .toInt();
        c.bill(StatementBill::Return, ht, QDate(2012, 3, 31), {{spec, dec("10"), {}}});
        // March, 17 days; April to August cost nothing.
        QCOMPARE(texts(calculate(c, ht, 1, QDate(2012, 8, 20))),
                 QStringList{"2012-03-15 - 2012-03-31: 170.0000 0.0000 170.0000"});
    }

    // A cycle length of 0 or less is refused with its message and gives no row.
    void cycleLengthRefused_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0") << 0 << true;
        QTest::newRow("-1") << -1 << true;
        QTest::newRow("1") << 1 << false;
    }
    void cycleLengthRefused()
    {
        QFETCH(int, months);
        QFETCH(bool, refused);
        const std::optional<QString> message = MonthlyDetail::refusal(months);
        QCOMPARE(bool(message), refused);
        if (message)
            QCOMPARE(*message, QStringLiteral("对不起，你输入租费结算期数不能小于零！"));
    }

    // The stored row: rent, increase, bags and loading to the fen, the others and the total
    // as summed.
    void storedRounding()
    {
        MonthlyDetailRow r;
        r.start = QDate(2012, 3, 15);
        r.end = QDate(2012, 3, 31);
        r.Dzf = dec("0.125");
        r.Dtzzf = dec("0.135");
        r.Ddf = dec("1.0050");
        r.Dscf = dec("2.0150");
        r.Dyf = dec("3.0050");
        r.Dhj = dec("6.2850");
        r.categories = {dec("0.0050")};
        const ResultTable t = MonthlyDetail::resultTable({r}, {{7, QStringLiteral("维修费")}});
        QStringList cells;
        for (const QVariant &v : t.rows.first())
            cells << (v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString()
                                                             : v.toString());
        QCOMPARE(t.fields.last(), QStringLiteral("Dzf_7"));
        QCOMPARE(cells, (QStringList{"2012-03-15 - 2012-03-31", "0.12", "0.14", "1.00", "2.02",
                                     "3.0050", "0", "0", "0", "6.2850", "0.0050"}));
    }
};

QINTRA_TEST(TestMonthlyDetail)
#include "tst_monthlydetail.moc"
