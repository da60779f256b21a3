// "业务费总结算表"'s 统计 over 100 generated contracts of 10 salespersons (bills of every kind
// over up to three years, rent receipts every other month, storage rent on half of them)
// through a real appserver, against the fee ledger's Calculate alone on the same contracts in
// the same run: the summary's own work is the receipts, the month walk and the staff records.
//
//   bench_businessfee     SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio: X" (the summary's best time over the ledgers') and
// "memory: N MB" (the peak resident growth during one 统计).
#include "businessfeeledger.h"
#include "businessfeewindows.h"
#include "companysettings.h"
#include "contractgenerator.h"
#include "htzfjs.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "rentcompany.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateEdit>
#include <cstdio>

namespace
{

constexpr int Contracts = 100;
constexpr int Salespersons = 10;
const QDate Settlement(2023, 6, 30);

QList<int> fill(RemoteConnection &connection)
{
    RentCompany company(connection);
    QList<int> ids;
    connection.begin();
    for (int s = 0; s < Salespersons; ++s)
        company.insert(QStringLiteral("rsda"), {{"xm", QStringLiteral("业务员%1").arg(s)}});
    for (int i = 0; i < Contracts; ++i) {
        const auto contract = contractgenerator::generate(quint64(5700 + i));
        const int ht = contractgenerator::store(
            company, contract, QStringLiteral("YWF%1").arg(i, 3, 10, QLatin1Char('0')));
        connection.exec(QStringLiteral("update htkzb set ywfzr=:p,ywtcf=:r,js_zczf=:z "
                                       "where ht_bh=:h"),
                        {{"h", ht},
                         {"p", QStringLiteral("业务员%1").arg(i % Salespersons)},
                         {"r", QVariant::fromValue(Decimal::fromUnits(5, 2))},
                         {"z", i % 2}});
        for (QDate d = contract.first; d <= Settlement; d = d.addMonths(2))
            company.insert(QStringLiteral("jf"),
                           {{"ht_bh", ht},
                            {"jfrq", d},
                            {"fy_lx", 1},
                            {"szfs", 1},
                            {"fy", QVariant::fromValue(Decimal::fromUnits(150000 + i, 2))}});
        ids << ht;
    }
    connection.commit();
    return ids;
}

void run(TestServer::Backend backend)
{
    TestServer server(backend, false);
    Tdata data;
    data.RADO().open(server.options());
    data.companySettings().load(data.RADO());
    const QList<int> ids = fill(data.RADO());

    THtzfjs ledger(data.RADO(), data.companySettings().RaiseStartRule);
    const auto ledgers = [&] {
        for (int ht : ids)
            businessfee::calculateLedger(ledger, ht, QDate::currentDate(), Settlement, true);
    };

    TFormYwfzjsb window(data);
    window.EndBox->setDate(Settlement);
    const qint64 memory = peakmemory::growthMb([&] { window.Run(); });
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, summary] = alternateBest(ledgers, [&] { window.Run(); });

    std::printf("%s: %d contracts of %d salespersons, %d rows\n",
                qPrintable(TestServer::backendName(backend)), Contracts, Salespersons,
                window.ListQuery().recordCount());
    std::printf("fee ledgers alone: %.1f ms, 统计: %.1f ms\n", plain * 1e3, summary * 1e3);
    std::printf("ratio: %.2f\n", summary / plain);
    std::printf("memory: %lld MB\n", memory);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
