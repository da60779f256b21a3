#include "generatedcases.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqde.h"
#include "htzfjs_zfqdf.h"
#include "rentservers.h"
#include "statementrowtexts.h"
#include "testregistry.h"

#include <QTest>
#include <algorithm>

using dailyaccumulation::Variant;
using generatedcases::Case;
using generatedcases::caseOf;
using generatedcases::described;

namespace
{

constexpr quint64 FirstSeed = 20120501;
constexpr int InMemoryContracts = 60;
constexpr int ServerContracts = 4;

// The movements per material name, as the queries of E and F sum them.
QList<MovementRow> byName(const QList<MovementRow> &movements)
{
    QList<MovementRow> out;
    for (MovementRow row : movements) {
        row.clgg.clear();
        if (!out.isEmpty() && out.last().clmc == row.clmc && out.last().rq == row.rq &&
            out.last().djlx == row.djlx) {
            out.last().fl += row.fl;
            out.last().sl += row.sl;
        } else {
            out.append(row);
        }
    }
    return out;
}

// A sublease's movements as E reads them: material sent back in the issue place, material
// received in the return place, the opening row with its sides exchanged.
QList<MovementRow> mirrored(QList<MovementRow> movements, const QDate &start)
{
    for (MovementRow &row : movements) {
        if (row.rq >= start)
            row.djlx = 3 - row.djlx;
        std::swap(row.fl, row.sl);
    }
    std::stable_sort(movements.begin(), movements.end(),
                     [](const MovementRow &a, const MovementRow &b) {
                         return std::tie(a.clmc, a.rq, a.djlx) < std::tie(b.clmc, b.rq, b.djlx);
                     });
    return movements;
}

// What two statements must agree on, row by row: material, day, days and amount. On a
// sublease the two read a day's receipts and sends-back in opposite order, so the rows of
// one material and day are compared in the order of their amounts.
using Amount = std::tuple<QString, QString, int, Decimal>;

QList<Amount> amountsOf(const QList<DailyRow> &rows, bool sublease)
{
    QList<Amount> out;
    for (const DailyRow &r : rows)
        out.append({r.clmc, r.SfRq.trimmed(), r.ts, r.fy});
    if (sublease)
        std::sort(out.begin(), out.end());
    return out;
}

QList<DailyRow> stableByName(QList<DailyRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DailyRow &a, const DailyRow &b) { return a.clmc < b.clmc; });
    return rows;
}

} // namespace

// Properties of the daily accumulation statements over contracts made up from seeds: E and
// F charge the same amounts row by row, and their unrounded rent total is the ordinary
// statement's for the same period; through the server F's rows are those worked out from
// the bills in memory, and the three engines' totals agree.
class TestDailyProperties : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void inMemory()
    {
        for (quint64 seed = FirstSeed; seed < FirstSeed + InMemoryContracts; ++seed) {
            const Case c = caseOf(seed);
            const bool sub = c.contract.sublease;
            const auto movements = contractgenerator::movementsOf(c.contract, c.start, c.end);
            const auto named = byName(movements);
            for (int jsfs = 0; jsfs <= 4; ++jsfs) {
                const QString what = described(c, jsfs);
                const DayOffsets offsets = DailyAccumulationStatement::dayCountTable[size_t(jsfs)];
                const dailyaccumulation::Period period{c.start, c.end, offsets};
                const auto e = dailyaccumulation::rows(sub ? mirrored(named, c.start) : named,
                                                       period, Variant::E, sub, true);
                const auto f = dailyaccumulation::rows(named, period, Variant::F, sub, true);
                QVERIFY2(amountsOf(e, sub) == amountsOf(f, sub), qPrintable(what));
                const Decimal a = ordinaryrows::rentTotal(ordinaryrows::balanceRows(
                    movements, {c.start, c.end, THtzfjs_zfqdA::dayCountTable[size_t(jsfs)]}, sub));
                QVERIFY2(dailyaccumulation::rentTotal(e) == a, qPrintable(what));
                QVERIFY2(dailyaccumulation::rentTotal(f) == a, qPrintable(what));
            }
        }
    }

    void throughServer_data() { addBackendRows(); }
    void throughServer()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        for (quint64 seed = FirstSeed + 500; seed < FirstSeed + 500 + ServerContracts; ++seed) {
            const Case c = caseOf(seed);
            const QString what = described(c, c.contract.jsfs);
            const int ht =
                contractgenerator::store(company, c.contract, QStringLiteral("DP%1").arg(seed));
            THtzfjs_zfqdA a(company.connection());
            THtzfjs_zfqdE e(company.connection());
            THtzfjs_zfqdF f(company.connection());
            for (StatementEngine *engine : std::initializer_list<StatementEngine *>{&a, &e, &f}) {
                engine->SetContract(ht);
                engine->SetStartDate(c.start);
                engine->SetEndDate(c.end);
                engine->Calculate();
            }
            QVERIFY2(e.rentTotal() == a.rentTotal(), qPrintable(what));
            QVERIFY2(f.rentTotal() == a.rentTotal(), qPrintable(what));
            const dailyaccumulation::Period period{
                c.start, c.end, DailyAccumulationStatement::dayCountTable[size_t(c.contract.jsfs)]};
            auto expected = dailyaccumulation::rows(
                byName(contractgenerator::movementsOf(c.contract, c.start, c.end)), period,
                Variant::F, c.contract.sublease, false);
            for (DailyRow &row : expected)
                row.fy = row.fy.rounded(2);
            QVERIFY2(statementrowtexts::of(stableByName(f.rows())) ==
                         statementrowtexts::of(stableByName(expected)),
                     qPrintable(what));
        }
    }
};

QINTRA_TEST(TestDailyProperties)
#include "tst_dailyproperties.moc"
