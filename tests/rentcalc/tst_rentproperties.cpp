#include "generatedcases.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdaa.h"
#include "rentservers.h"
#include "testregistry.h"

#include <QTest>
#include <algorithm>

using ordinaryrows::Period;
using namespace generatedcases;

constexpr int InMemoryContracts = 300;
constexpr int ServerContracts = 4;

namespace
{

// What the first-in-first-out statement charges beyond the balance statement, per rule,
// when every return finds an open batch: the value of one day of the opening quantity (O),
// of the quantity issued in the period (I), of the quantity returned in it (R), and of what
// is out at the period end (O + I - R).
Decimal fifoExcess(const QList<MovementRow> &movements, const QDate &start, int jsfs)
{
    Decimal opening, issued, returned;
    for (const MovementRow &m : movements) {
        if (m.djlx == 1 && m.rq < start)
            opening += (m.fl - m.sl) * m.zjjg;
        else if (m.djlx == 1)
            issued += m.fl * m.zjjg;
        else
            returned += m.sl * m.zjjg;
    }
    switch (jsfs) {
    case 0:
        return opening;
    case 1:
        return -returned;
    case 2:
        return -issued;
    case 3:
        return opening + issued - returned;
    default:
        return issued + opening + opening;
    }
}

QList<MovementRow> canonical(QList<MovementRow> rows)
{
    std::sort(rows.begin(), rows.end(), [](const MovementRow &a, const MovementRow &b) {
        return std::tie(a.clmc, a.rq, a.djlx, a.clgg) < std::tie(b.clmc, b.rq, b.djlx, b.clgg);
    });
    return rows;
}

// The fee block of an ordinary statement: from the separator after the rent rows to the
// end, without the rent subtotals (which differ by method).
QList<OrdinaryRow> feeBlock(const QList<OrdinaryRow> &rows)
{
    QList<OrdinaryRow> fees;
    bool inFees = false;
    for (const OrdinaryRow &row : rows) {
        inFees = inFees || row.clmc.isEmpty();
        if (inFees && !row.clmc.endsWith(QStringLiteral("租费")))
            fees.append(row);
    }
    return fees;
}

} // namespace

// Properties of the statements over contracts made up from seeds: the balance statement is
// additive over a split period; the first-in-first-out statement differs from it by a
// known number of days per rule (none under rule 0 when the period starts before the first
// bill); through the server the movement query answers what the bills say, its closing
// stock is the signed sum of the lines, and both statements share their fee rows.
class TestRentProperties : public QObject
{
    Q_OBJECT

    RentServers m_servers;

private slots:
    void cleanupTestCase() { m_servers.stop(); }

    void inMemory()
    {
        const quint64 base = firstSeed();
        int equalTotals = 0;
        for (quint64 seed = base; seed < base + InMemoryContracts; ++seed) {
            const Case c = caseOf(seed);
            const bool sub = c.contract.sublease;
            const auto movements = contractgenerator::movementsOf(c.contract, c.start, c.end);
            for (int jsfs = 0; jsfs <= 4; ++jsfs) {
                const QString what = described(c, jsfs);
                const Period period{c.start, c.end, THtzfjs_zfqdA::dayCountTable[size_t(jsfs)]};
                const Decimal balance =
                    ordinaryrows::rentTotal(ordinaryrows::balanceRows(movements, period, sub));
                const auto fifo = ordinaryrows::fifoRows(movements, period, sub);
                for (const OrdinaryRow &row : fifo)
                    QVERIFY2(!row.clmc.endsWith(QStringLiteral("(多还)")), qPrintable(what));
                const Decimal sign = sub ? Decimal(-1) : Decimal(1);
                QVERIFY2(ordinaryrows::rentTotal(fifo) - balance ==
                             sign * fifoExcess(movements, c.start, jsfs),
                         qPrintable(what));
                if (jsfs == 0 && c.start <= c.contract.first) {
                    QVERIFY2(ordinaryrows::rentTotal(fifo) == balance, qPrintable(what));
                    ++equalTotals;
                }
                if (c.start < c.end) {
                    quint64 state = seed;
                    const QDate split =
                        contractgenerator::dayBetween(state, c.start, c.end.addDays(-1));
                    const Period first{c.start, split, period.offsets};
                    const Period second{split.addDays(1), c.end, period.offsets};
                    const Decimal parts =
                        ordinaryrows::rentTotal(ordinaryrows::balanceRows(
                            contractgenerator::movementsOf(c.contract, first.start, first.end),
                            first, sub)) +
                        ordinaryrows::rentTotal(ordinaryrows::balanceRows(
                            contractgenerator::movementsOf(c.contract, second.start, second.end),
                            second, sub));
                    QVERIFY2(parts == balance, qPrintable(what + QStringLiteral(", split after ") +
                                                          split.toString(Qt::ISODate)));
                }
            }
        }
        QVERIFY(equalTotals > 0);
    }

    void throughServer_data() { addBackendRows(); }
    void throughServer()
    {
        QFETCH(TestServer::Backend, backend);
        RentCompany &company = m_servers.company(backend);
        for (const StoredCase &stored :
             storeCases(company, firstSeed() + 1000, ServerContracts, QStringLiteral("P"))) {
            const Case &c = stored.c;
            const QString &what = stored.what;
            const int ht = stored.ht_bh;
            const MovementQuery query({c.contract.sublease ? MovementQuery::Side::Sublease
                                                           : MovementQuery::Side::LeaseOut});
            const auto rows = query.run(company.connection(), ht, c.start, c.end);
            QVERIFY2(canonical(rows) ==
                         canonical(contractgenerator::movementsOf(c.contract, c.start, c.end)),
                     qPrintable(what));
            QMap<QString, Decimal> closing;
            for (const MovementRow &r : rows)
                closing[r.clmc] += r.fl - r.sl;
            auto expected = contractgenerator::stockOf(c.contract, c.end);
            QVERIFY2(closing == expected, qPrintable(what));

            THtzfjs_zfqdA balance(company.connection());
            THtzfjs_zfqdAA fifo(company.connection());
            for (OrdinaryStatement *s : {static_cast<OrdinaryStatement *>(&balance),
                                         static_cast<OrdinaryStatement *>(&fifo)}) {
                s->SetContract(ht);
                s->SetStartDate(c.start);
                s->SetEndDate(c.end);
                s->Calculate();
            }
            QVERIFY2(feeBlock(fifo.rows()) == feeBlock(balance.rows()), qPrintable(what));
            const Period period{c.start, c.end,
                                THtzfjs_zfqdA::dayCountTable[size_t(c.contract.jsfs)]};
            QVERIFY2(balance.rentTotal() ==
                         ordinaryrows::rentTotal(ordinaryrows::balanceRows(
                             contractgenerator::movementsOf(c.contract, c.start, c.end), period,
                             c.contract.sublease)),
                     qPrintable(what));
        }
    }
};

QINTRA_TEST(TestRentProperties)
#include "tst_rentproperties.moc"
