// The current stock summary of a warehouse over 1,000,000 bill lines of every kind through a
// real appserver, against one plain sum of the pieces of the same lines in the same run; and
// the stock of each warehouse (nine lines in ten in the first, one in the second) as summed
// over that warehouse's lines against the former statement, which summed every warehouse's
// lines and took the other warehouses' back out.
//
//   bench_stock           SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X": the summary's best time over the plain sum's, the two
// timed in turn; per warehouse the stock's and the former statement's over the plain sum's,
// the three timed in turn, and whether the two stocks agree; "memory: N MB", the appserver's
// peak resident growth while it sums one warehouse's stock.
#include "backendbench.h"
#include "currentstock.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "stockbills.h"
#include "stockrule.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

using namespace stockbills;

QString plainSum(const StockRule &rule)
{
    QStringList tables, selects;
    for (const StockRule::Member &m : rule.members())
        if (!tables.contains(m.lines)) {
            tables << m.lines;
            selects << QStringLiteral("select %1 as sl from %2").arg(m.quantity, m.lines);
        }
    return QStringLiteral("select sum(sl) from (%1) t").arg(selects.join(u" union all "));
}

// The former stock statement, kept to time against: every line of a kind with a bill key
// summed by the stock index, the lines of bills of other warehouses or kinds and of keys
// without a bill taken back out; the two directions of a transfer joined to their bills.
namespace former
{

QString figures(const StockRule::Member &m, int taken)
{
    const QString sum = QStringLiteral("sum(m.%1)").arg(m.quantity);
    const QString count = taken < 0 ? QStringLiteral("0-count") : QStringLiteral("count");
    return QStringLiteral("m.clgg_bh,%1 as sl,%2(*) as n,%2(m.%3) as nsl")
        .arg(m.sign * taken < 0 ? QStringLiteral("(0-%1)").arg(sum) : sum, count, m.quantity);
}

QString keysWithoutBill(const StockRule::Member &m)
{
    const QString first = QStringLiteral("(select min(dj_bh) from %1)").arg(m.lines);
    return QStringLiteral(
               "select coalesce((select max(q.dj_bh) from %1 q where q.dj_bh<h.dj_bh),%2-1)+1 "
               "as lo,h.dj_bh-1 as hi from %1 h left join %1 p on p.dj_bh=h.dj_bh-1 where "
               "case when p.dj_bh is null then 1 else 0 end=1 and "
               "case when h.dj_bh>%2 then 1 else 0 end=1 union all "
               "select coalesce(max(h.dj_bh),%2-1)+1,(select max(dj_bh) from %3) from %1 h")
        .arg(m.header, first, m.lines);
}

QString takenBackOut(const StockRule::Member &m)
{
    const QString test = StockRule::headerTest(m.test);
    return QStringLiteral("select %1 from %2 m where m.dj_bh is not null group by m.clgg_bh "
                          "union all select %3 from %4 h cross join %2 m where "
                          "m.dj_bh=h.dj_bh and case when h.ck_bh=:ck_bh%5 then 0 else 1 end=1 "
                          "group by m.clgg_bh union all select %3 from (%6) g cross join %2 m "
                          "where m.dj_bh>=g.lo and m.dj_bh<=g.hi group by m.clgg_bh")
        .arg(figures(m, 1), m.lines, figures(m, -1), m.header,
             test.isEmpty() ? test : QStringLiteral(" and ") + test, keysWithoutBill(m));
}

QString transfers(const QList<StockRule::Member> &members)
{
    QStringList pieces, tests;
    for (const StockRule::Member &m : members) {
        const QString test = StockRule::headerTest(m.test);
        const QString quantity = QStringLiteral("m.") + m.quantity;
        pieces << QStringLiteral("when %1 then %2")
                      .arg(test, m.sign < 0 ? QStringLiteral("0-") + quantity : quantity);
        tests << test;
    }
    const StockRule::Member &m = members.first();
    return QStringLiteral("select m.clgg_bh,sum(case %1 end) as sl,count(*) as n,count(m.%2) "
                          "as nsl from %3 m cross join %4 h where h.dj_bh=m.dj_bh and "
                          "h.ck_bh=:ck_bh and (%5) group by m.clgg_bh")
        .arg(pieces.join(u' '), m.quantity, m.lines, m.header, tests.join(QStringLiteral(" or ")));
}

QString perSpecification(const StockRule &rule)
{
    QStringList parts;
    QList<StockRule::Member> transferMembers;
    for (const StockRule::Member &m : rule.members()) {
        if (m.test == StockRule::HeaderTest::TransferOut ||
            m.test == StockRule::HeaderTest::TransferIn)
            transferMembers << m;
        else
            parts << takenBackOut(m);
    }
    parts << transfers(transferMembers);
    return QStringLiteral("select clgg_bh,case when sum(nsl)>0 then sum(sl) end as sl from (%1) "
                          "ckdj group by clgg_bh having sum(n)>0")
        .arg(parts.join(QStringLiteral(" union all ")));
}

} // namespace former

// The best seconds of each call, the calls run in turn seven times: a busy moment of the
// machine weighs on each alike.
QList<double> bestInTurn(const QList<std::function<void()>> &calls)
{
    QList<double> best(calls.size(), 1e30);
    QElapsedTimer timer;
    for (int run = 0; run < 7; ++run)
        for (int i = 0; i < calls.size(); ++i) {
            timer.start();
            calls[i]();
            best[i] = std::min(best[i], timer.nsecsElapsed() / 1e9);
        }
    return best;
}

// The stock by specification: a statement without an order gives its groups in any.
QMap<QString, QString> bySpecification(const ResultSet &r)
{
    QMap<QString, QString> stock;
    for (const QVariantList &row : r.rows)
        stock.insert(row.value(0).toString(), row.value(1).toString());
    return stock;
}

// One warehouse's stock as the rule sums it against the former statement and the plain sum.
void warehouseStock(const TestServer &server, RemoteConnection &connection, const QString &plainSql,
                    int warehouse)
{
    const StockRule rule;
    const QString ownSql = rule.perSpecification(), formerSql = former::perSpecification(rule);
    const SqlParams params{{QStringLiteral("ck_bh"), warehouse}};
    // The summary window's statement around each.
    const currentstock::Statement summary = currentstock::summary(warehouse);
    const QString formerSummary = QString(summary.sql).replace(ownSql, formerSql);
    ResultSet own, formerRows;
    const QList<double> best = bestInTurn(
        {[&] { connection.query(plainSql); }, [&] { own = connection.query(ownSql, params); },
         [&] { formerRows = connection.query(formerSql, params); },
         [&] { connection.query(summary.sql, summary.params); },
         [&] { connection.query(formerSummary, summary.params); }});
    const QString name = TestServer::backendName(server.backend());
    std::printf("warehouse %d: plain sum %.1f ms, its own lines %.1f ms (%lld rows), former "
                "%.1f ms; the stocks %s; summary %.1f ms, former %.1f ms\n",
                warehouse, best[0] * 1e3, best[1] * 1e3, qint64(own.rows.size()), best[2] * 1e3,
                bySpecification(own) == bySpecification(formerRows) ? "agree" : "DIFFER",
                best[3] * 1e3, best[4] * 1e3);
    std::printf("ratio %s warehouse %d: %.2f\n", qPrintable(name), warehouse, best[1] / best[0]);
    std::printf("ratio %s warehouse %d former: %.2f\n", qPrintable(name), warehouse,
                best[2] / best[0]);
    std::printf("ratio %s warehouse %d summary: %.2f\n", qPrintable(name), warehouse,
                best[3] / best[0]);
    std::printf("ratio %s warehouse %d former summary: %.2f\n", qPrintable(name), warehouse,
                best[4] / best[0]);
    peakmemory::resetPeak(server.processId());
    const qint64 before = peakmemory::statusKb("VmRSS:", server.processId());
    connection.query(ownSql, params);
    std::printf("memory: %lld MB\n",
                std::max<qint64>(0, peakmemory::statusKb("VmHWM:", server.processId()) - before) /
                    1024);
    std::fflush(stdout);
}

void run(TestServer::Backend backend)
{
    TestServer server(backend);
    auto connection = server.connect();
    const StockRule rule;
    QElapsedTimer filling;
    filling.start();
    fill(*connection, rule);
    const QString name = TestServer::backendName(backend);
    std::printf("%s: %d bill lines written in %.1f s\n", qPrintable(name), Lines,
                filling.elapsed() / 1e3);

    const QString plainSql = plainSum(rule);
    QVariant total;
    const currentstock::Statement summary = currentstock::summary(1);
    qsizetype rows = 0;
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, timed] = alternateBest(
        [&] { total = connection->query(plainSql).rows.value(0).value(0); },
        [&] {
            rows = currentstock::summaryFigures(connection->query(summary.sql, summary.params))
                       .rows.size();
        });

    std::printf("plain sum: %.1f ms (%s), stock summary: %.1f ms (%lld rows)\n", plain * 1e3,
                qPrintable(total.toString()), timed * 1e3, qint64(rows));
    std::printf("ratio %s: %.2f\n", qPrintable(name), timed / plain);
    std::fflush(stdout);
    for (int warehouse : {1, 2})
        warehouseStock(server, *connection, plainSql, warehouse);
}

} // namespace

int main(int argc, char **argv)
{
    return runBackendBench(argc, argv, run);
}
