#include "generatedcases.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdj.h"
#include "htzfjs_zfqdjj.h"
#include "htzfjs_zfqdk.h"
#include "nettingcases.h"
#include "rentservers.h"
#include "rentvalues.h"
#include "tableledger.h"
#include "testregistry.h"

#include <QTest>

using namespace generatedcases;

namespace
{

constexpr int InMemoryContracts = 200;
constexpr int ServerContracts = 3;

bool isOpening(const NettingRow &row)
{
    return row.Frq.endsWith(QStringLiteral("(上)"));
}

// The rows the minimum-days statement gives without a minimum: the monthly netting rows, a
// sublease's "2.发料" date without its trailing blank.
QList<NettingRow> withoutMinimum(QList<NettingRow> rows)
{
    for (NettingRow &row : rows) {
        if (row.XM == QStringLiteral("2.发料"))
            row.Frq = row.Frq.trimmed();
    }
    return rows;
}

// The rows the date-tiered statement gives without price periods: a lease-out opening row
// counts the issue-day offset, to the fen in a whole statement (`rounded`). Subtotals follow
// the rent rows and are left out.
QList<NettingRow> withoutPeriods(QList<NettingRow> rows, bool sublease, int issueOffset,
                                 bool rounded)
{
    QList<NettingRow> out;
    for (NettingRow row : rows) {
        if (row.XM == QStringLiteral("8.小计"))
            continue;
        if (!sublease && isOpening(row)) {
            row.ts = *row.ts + issueOffset;
            nettingrows::price(row);
            if (rounded)
                row.ljfy = row.fy = rentvalues::RoundTo(row.fy, -2);
        }
        out.append(row);
    }
    return out;
}

QList<NettingRow> withoutSubtotals(QList<NettingRow> rows)
{
    rows.removeIf([](const NettingRow &row) { return row.XM == QStringLiteral("8.小计"); });
    return rows;
}

} // namespace

// The monthly netting statements over contracts made up from seeds: their rent equals the
// balance statement's unrounded rent; without a minimum the minimum-days statement gives the
// same rows, and without price periods the date-tiered one too, but for the lease-out
// opening row under rules 1 and 3.
class TestNettingProperties : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void inMemory()
    {
        const quint64 base = firstSeed();
        const auto noPeriods = [](const QString &) { return QList<tiercut::PricePeriod>{}; };
        for (quint64 seed = base; seed < base + InMemoryContracts; ++seed) {
            const Case c = caseOf(seed);
            const bool sub = c.contract.sublease;
            const auto movements = contractgenerator::movementsOf(c.contract, c.start, c.end);
            for (int jsfs = 0; jsfs <= 4; ++jsfs) {
                const QString what = described(c, jsfs);
                const DayOffsets offsets = NettingStatement::dayCountTable[size_t(jsfs)];
                const nettingrows::Period period{c.start, c.end, offsets};
                const auto j = nettingrows::rentRows(movements, period, sub);
                const ordinaryrows::Period a{c.start, c.end,
                                             THtzfjs_zfqdA::dayCountTable[size_t(jsfs)]};
                QVERIFY2(nettingrows::total(j) ==
                             ordinaryrows::rentTotal(ordinaryrows::balanceRows(movements, a, sub)),
                         qPrintable(what));
                for (int minDays : {0, -3}) {
                    IssueBatches batches;
                    QVERIFY2(THtzfjs_zfqdK::rentRowsWithMinimum(movements, period, sub, minDays,
                                                                batches) == withoutMinimum(j),
                             qPrintable(what));
                }
                int anomalies = 0;
                QVERIFY2(THtzfjs_zfqdJJ::rentRowsWithTiers(movements, period, sub, noPeriods,
                                                           anomalies) ==
                             withoutPeriods(j, sub, offsets.issue, false),
                         qPrintable(what));
            }
        }
    }

    // The whole statements through the server, fee rows included, on the contract's own rule.
    void throughServer_data() { addBackendRows(); }
    void throughServer()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        for (const StoredCase &stored :
             storeCases(company, firstSeed() + 2000, ServerContracts, QStringLiteral("N"))) {
            const Case &c = stored.c;
            const QString &what = stored.what;
            const int ht = stored.ht_bh;
            RemoteConnection &connection = company.connection();
            const ArrearsLedgerFactory ledger = TableLedger().factory();
            THtzfjs_zfqdA a(connection);
            THtzfjs_zfqdJ j(connection, ledger);
            THtzfjs_zfqdK k(connection, ledger);
            THtzfjs_zfqdJJ jj(connection, ledger);
            for (StatementEngine *s : std::initializer_list<StatementEngine *>{&a, &j, &k, &jj}) {
                s->SetContract(ht);
                s->SetStartDate(c.start);
                s->SetEndDate(c.end);
                s->Calculate();
            }
            QVERIFY2(!j.rows().isEmpty(), qPrintable(what));
            QVERIFY2(j.rentTotal() == a.rentTotal(), qPrintable(what));
            QVERIFY2(k.rows() == withoutMinimum(j.rows()), qPrintable(what));
            const int issueOffset = NettingStatement::dayCountTable[size_t(c.contract.jsfs)].issue;
            QVERIFY2(withoutSubtotals(jj.rows()) ==
                         withoutPeriods(j.rows(), c.contract.sublease, issueOffset, true),
                     qPrintable(what));
        }
    }
};

QINTRA_TEST(TestNettingProperties)
#include "tst_nettingproperties.moc"
