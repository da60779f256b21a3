#include "contractgenerator.h"
#include "htzfjs.h"
#include "htzfjs_zfqda.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// Seeds run: QINTRA_RENT_SEED moves the whole range, to replay or to widen a search.
quint64 firstSeed()
{
    const QByteArray env = qgetenv("QINTRA_RENT_SEED");
    return (env.isEmpty() ? 20120301 : env.toULongLong()) + 5000;
}

constexpr int Contracts = 24;

Decimal rentOfA(RemoteConnection &connection, int ht, const QDate &start, const QDate &end)
{
    THtzfjs_zfqdA a(connection);
    a.SetContract(ht);
    a.SetStartDate(start);
    a.SetEndDate(end);
    a.Calculate();
    return a.rentTotal();
}

} // namespace

// The ledger against the ordinary statement on generated contracts, under day-count rules
// 0 to 3 where both count the same days: the ledger's monthly rents from the month of a
// period's first day to the month of its end sum to engine A's unrounded rent for that
// period, and so do its per-material totals for a period starting on any day. Exactly when
// every day's rent is exact to four decimals; otherwise within the rounding of each month's
// posting to four decimals.
class TestLedgerProperties : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void monthsSumToStatement_data() { addBackendRows(); }
    void monthsSumToStatement()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        RemoteConnection &connection = company.connection();
        THtzfjs ledger(connection, 0);
        const quint64 base = firstSeed();
        for (quint64 seed = base; seed < base + Contracts; ++seed) {
            contractgenerator::Options options;
            options.amountsToFourPlaces = seed % 2 == 0;
            contractgenerator::Contract c = contractgenerator::generate(seed, options);
            c.jsfs = int(seed % 4);
            quint64 state = seed * 7919;
            const QDate start = contractgenerator::dayBetween(state, c.first.addDays(-40), c.last);
            const QDate end = contractgenerator::dayBetween(state, start, c.last.addDays(60));
            const QDate monthStart(start.year(), start.month(), 1);
            const QString what = QStringLiteral("seed %1, %2, rule %3, period %4 to %5")
                                     .arg(seed)
                                     .arg(c.sublease ? "sublease" : "lease-out")
                                     .arg(c.jsfs)
                                     .arg(start.toString(Qt::ISODate), end.toString(Qt::ISODate));
            connection.begin();
            const int ht = contractgenerator::store(company, c, QStringLiteral("G%1").arg(seed));
            connection.commit();

            QVERIFY2(ledger.LoadContract(ht), qPrintable(what));
            ledger.SetDetailOptions(true, false);
            ledger.SetMaterialTotals(true);
            ledger.SetStartFromFirstBill(false);
            ledger.SetPeriod(start, end);
            ledger.Calculate();
            Money months;
            int monthCount = 0;
            for (QDate m = monthStart; m <= end; m = m.addMonths(1), ++monthCount)
                months += ledger.GetMonthRent(m.year(), m.month());
            Money materials;
            for (Money total : ledger.materialTotals())
                materials += total;

            const Decimal byMonths = rentOfA(connection, ht, monthStart, end);
            const Decimal byDays = rentOfA(connection, ht, start, end);
            if (options.amountsToFourPlaces) {
                QVERIFY2(months.toDecimal() == byMonths, qPrintable(what));
                QVERIFY2(materials.toDecimal() == byDays, qPrintable(what));
                continue;
            }
            // Each movement adds one rounded amount per month, and one per material total.
            qint64 movements = 0;
            for (const auto &bill : c.bills)
                movements += bill.lines.size();
            const Decimal half = Decimal::fromUnits(5, 5);
            auto within = [&](Money ledgerSum, const Decimal &exact, qint64 postings) {
                const Decimal gap = ledgerSum.toDecimal() - exact;
                const Decimal bound = half * Decimal(postings);
                return gap <= bound && -gap <= bound;
            };
            QVERIFY2(within(months, byMonths, movements * monthCount), qPrintable(what));
            QVERIFY2(within(materials, byDays, movements), qPrintable(what));
        }
    }
};

QINTRA_TEST(TestLedgerProperties)
#include "tst_ledgerproperties.moc"
