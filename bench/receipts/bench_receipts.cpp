// "收、付款汇总表"'s 统计 over 2,000 contracts and 100,000 receipts and payments of a year
// through a real appserver, against one grouped statement giving the same six sums per
// contract, sent to the same server in the same run.
//
//   bench_receipts     SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X" (the window's best time over the grouped statement's),
// "ratio: X" for the worse, and "memory: N MB" (the peak resident growth during one 统计).
#include "decimal.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "receiptreportwindows.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateEdit>
#include <cstdio>

namespace
{

constexpr int Contracts = 2000;
constexpr int Receipts = 100000;
constexpr int RowsPerStatement = 500;
const QDate First(2024, 1, 1), Last(2024, 12, 31);

void fill(RemoteConnection &connection)
{
    connection.begin();
    connection.exec(QStringLiteral("insert into sffs(bh,sffs_mc,is_delete) values(2,'转账',1)"));
    for (int i = 1; i <= Contracts; ++i) {
        connection.exec(QStringLiteral("insert into khda(kh_bh,khqc) values(:k,:n)"),
                        {{"k", i}, {"n", QStringLiteral("客户%1").arg(i)}});
        connection.exec(QStringLiteral("insert into htkzb(ht_bh,htbh,khdabh,htlx,is_delete) "
                                       "values(:h,:n,:h,1,0)"),
                        {{"h", i}, {"n", QStringLiteral("HT%1").arg(i, 5, 10, QLatin1Char('0'))}});
    }
    for (int start = 0; start < Receipts; start += RowsPerStatement) {
        QStringList values;
        SqlParams params;
        for (int r = start; r < start + RowsPerStatement; ++r) {
            const QString n = QString::number(r - start);
            values << QStringLiteral("(:h%1,:d%1,:s%1,:t%1,:m%1,:f%1,0)").arg(n);
            params.insert(QStringLiteral("h") + n, r % Contracts + 1);
            params.insert(QStringLiteral("d") + n, First.addDays(r % 366));
            params.insert(QStringLiteral("s") + n, r % 7 == 0 ? 2 : 1);
            params.insert(QStringLiteral("t") + n, r % 10 + 1);
            params.insert(QStringLiteral("m") + n, r % 3 == 0 ? 2 : 1);
            params.insert(QStringLiteral("f") + n,
                          QVariant::fromValue(Decimal::fromUnits(10000 + r % 9000, 2)));
        }
        connection.exec(QStringLiteral("insert into jf(ht_bh,jfrq,szfs,fy_lx,sffs,fy,qr) values ") +
                            values.join(QLatin1Char(',')),
                        params);
    }
    connection.commit();
}

// The six sums in one pass over the receipts, grouped by contract.
void grouped(RemoteConnection &connection)
{
    QStringList sums;
    const char *groups[][2] = {{"zf", "jf.fy_lx=1"},  {"yj", "jf.fy_lx=2"},
                               {"tyj", "jf.fy_lx=3"}, {"zsk", "jf.fy_lx=4"},
                               {"qt", "jf.fy_lx=5"},  {"rl", "jf.fy_lx between 6 and 10"}};
    for (const auto &g : groups)
        sums << QStringLiteral("sum(case when %1 then (case when jf.szfs=1 then jf.fy else "
                               "0-jf.fy end) end) as %2")
                    .arg(QLatin1String(g[1]), QLatin1String(g[0]));
    connection.query(QStringLiteral("select htkzb.htbh,khda.khqc,%1 from jf,sffs,htkzb,khda "
                                    "where jf.sffs=sffs.bh and jf.ht_bh=htkzb.ht_bh "
                                    "and htkzb.khdabh=khda.kh_bh and jf.jfrq>=:kssj "
                                    "and jf.jfrq<:jssj group by htkzb.ht_bh,htkzb.htbh,khda.khqc "
                                    "order by htkzb.htbh")
                         .arg(sums.join(QLatin1Char(','))),
                     {{"kssj", First}, {"jssj", Last.addDays(1)}});
}

double run(TestServer::Backend backend)
{
    TestServer server(backend, false);
    Tdata data;
    data.RADO().open(server.options());
    fill(data.RADO());

    TFormKHsfkhzb window(data);
    window.StartBox->setDate(First);
    window.EndBox->setDate(Last);
    const qint64 memory = peakmemory::growthMb([&] { window.Run(); });
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, summary] =
        alternateBest([&] { grouped(data.RADO()); }, [&] { window.Run(); });

    std::printf("%s: %d contracts, %d receipts, %d rows\n",
                qPrintable(TestServer::backendName(backend)), Contracts, Receipts,
                window.ListQuery().recordCount());
    std::printf("grouped statement: %.1f ms, 统计: %.1f ms\n", plain * 1e3, summary * 1e3);
    std::printf("memory: %lld MB\n", memory);
    std::fflush(stdout);
    return summary / plain;
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
