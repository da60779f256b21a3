// The current stock summary of a warehouse over 1,000,000 bill lines of every kind through a
// real appserver, against one plain sum of the pieces of the same lines in the same run.
//
//   bench_stock           SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X": the summary's best time over the plain sum's, the two
// timed in turn.
#include "backendbench.h"
#include "currentstock.h"
#include "medianseconds.h"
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
}

} // namespace

int main(int argc, char **argv)
{
    return runBackendBench(argc, argv, run);
}
