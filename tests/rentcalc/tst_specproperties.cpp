#include "generatedcases.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdb.h"
#include "htzfjs_zfqdg.h"
#include "htzfjs_zfqdh.h"
#include "htzfjs_zfqdl.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>

using namespace generatedcases;

namespace
{

constexpr int InMemoryContracts = 300;
constexpr int ServerContracts = 3;

// A settlement row says what the balance statement's row says: the same material, side,
// day, signed quantity, days, amount and running balance.
bool sameRow(const OrdinaryRow &a, const SettlementRow &s)
{
    const bool issueSide = a.flrq.isValid();
    const QDate day = issueSide ? a.flrq : a.slrq;
    const QString label = issueSide ? s.flrq : s.slrq;
    return a.clmc == s.clmc && !label.isEmpty() &&
           label.startsWith(day.toString(QStringLiteral("yyyy-MM-dd"))) &&
           a.ssl == s.flsl + s.slsl && a.ts == s.ts && a.fy == s.fy && a.ljsl == s.ljsl;
}

// The first `rows.size()` rows of the balance statement match the settlement's one by one,
// and nothing but the fee block's separator follows them.
bool sameRows(const QList<OrdinaryRow> &balance, const QList<SettlementRow> &rows)
{
    if (balance.size() < rows.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!sameRow(balance[i], rows[i]))
            return false;
    return balance.size() == rows.size() || balance[rows.size()].clmc.isEmpty();
}

template <typename Engine> void calculate(Engine &engine, int ht, const Case &c)
{
    engine.SetContract(ht);
    engine.SetStartDate(c.start);
    engine.SetEndDate(c.end);
    engine.Calculate();
}

} // namespace

// The by-specification statements over contracts made up from seeds: the settlement rows
// are the balance statement's rent rows one by one, and equal themselves with no minimum
// lease days; the pairing statement equals the batch statement on a sublease; where every
// return finds its batch, the batch statement totals what the balance statement totals
// under rules 0 and 2, and the pairing statement under rule 2.
class TestSpecProperties : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void settlementRowsAreBalanceRows()
    {
        const quint64 base = firstSeed() + 5000;
        SpecFactors noFactors;
        for (quint64 seed = base; seed < base + InMemoryContracts; ++seed) {
            const Case c = caseOf(seed);
            const auto movements = contractgenerator::movementsOf(c.contract, c.start, c.end);
            for (int jsfs = 0; jsfs <= 4; ++jsfs) {
                const DayOffsets offsets = SpecSettlementStatement::dayCountTable[size_t(jsfs)];
                const auto balance = ordinaryrows::balanceRows(movements, {c.start, c.end, offsets},
                                                               c.contract.sublease);
                const auto rows = specsettlement::rows(movements, {c.start, c.end, offsets},
                                                       c.contract.sublease, noFactors);
                QVERIFY2(balance.size() == rows.size() && sameRows(balance, rows),
                         qPrintable(described(c, jsfs)));
            }
        }
    }

    void throughServer_data() { addBackendRows(); }
    void throughServer()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        RemoteConnection &connection = company.connection();
        const quint64 base = firstSeed() + 6000;
        int comparedTotals = 0;
        for (quint64 seed = base; seed < base + ServerContracts * 2; ++seed) {
            const Case c = caseOf(seed);
            // Half the contracts under a sublease, whatever the seed drew.
            contractgenerator::Contract contract = c.contract;
            contract.sublease = seed % 2 == 1;
            const Case k{contract, c.start, c.end};
            const int ht =
                contractgenerator::store(company, contract, QStringLiteral("S%1").arg(seed));
            THtzfjs_zfqdA balance(connection);
            THtzfjs_zfqdh settlement(connection);
            THtzfjs_zfqdl minimum(connection);
            THtzfjs_zfqdB batches(connection);
            THtzfjs_zfqdG pairing(connection);
            for (int jsfs = 0; jsfs <= 4; ++jsfs) {
                const QString what = described(k, jsfs);
                connection.exec(QStringLiteral("update htkzb set jsfs=:j where ht_bh=:h"),
                                {{"j", jsfs}, {"h", ht}});
                calculate(balance, ht, k);
                calculate(settlement, ht, k);
                calculate(minimum, ht, k);
                calculate(batches, ht, k);
                calculate(pairing, ht, k);
                QVERIFY2(sameRows(balance.rows(), settlement.rows()), qPrintable(what));
                QVERIFY2(minimum.rows() == settlement.rows(), qPrintable(what));
                QCOMPARE(minimum.GetSummaryText(), settlement.GetSummaryText());
                if (contract.sublease) {
                    QVERIFY2(pairing.rows() == batches.rows(), qPrintable(what));
                    QCOMPARE(pairing.GetSummaryText(), batches.GetSummaryText());
                    continue;
                }
                if (jsfs == 0 || jsfs == 2) {
                    QVERIFY2(batches.rentTotal() == balance.rentTotal(), qPrintable(what));
                    ++comparedTotals;
                }
                if (jsfs == 2)
                    QVERIFY2(pairing.rentTotal() == balance.rentTotal(), qPrintable(what));
            }
        }
        QVERIFY(comparedTotals > 0);
    }
};

QINTRA_TEST(TestSpecProperties)
#include "tst_specproperties.moc"
