// "租赁费用统计表"'s 汇总 over 100 generated three-year contracts (bills of every kind, cycles
// of one to three months with late fees, a few receipts each) through a real appserver,
// against the fee ledger's Calculate alone on the same contracts in the same run: the
// statistics' own work is the late-fee walk, the receipts, the quantity and price queries
// and the table with its columns by name.
//
//   bench_leasecost         SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio: X" (the statistics' best time over the ledgers') and
// "memory: N MB" (the peak resident growth during one 汇总).
#include "clock.h"
#include "companysettings.h"
#include "htzfjs.h"
#include "latefeecontracts.h"
#include "leasecostwindow.h"
#include "medianseconds.h"
#include "memtable.h"
#include "peakmemory.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateEdit>
#include <QLineEdit>
#include <cstdio>

namespace
{

constexpr int Contracts = 100;
const QDate Settlement(2023, 6, 30);

void run(TestServer::Backend backend)
{
    TestServer server(backend, true);
    Tdata data;
    data.RADO().open(server.options());
    data.companySettings().load(data.RADO());
    QStringList numbers;
    const QList<int> ids =
        latefeecontracts::fill(data.RADO(), Contracts, QStringLiteral("ZLB"), numbers);

    THtzfjs ledger(data.RADO(), data.companySettings().RaiseStartRule);
    const auto ledgers = [&] {
        for (int ht : ids) {
            ledger.LoadContract(ht);
            ledger.SetDetailOptions(true, false);
            ledger.SetStartFromFirstBill(true);
            ledger.SetPeriod(Clock::today(), Settlement);
            ledger.Calculate();
        }
    };

    TFormZlfytjb window(data, numbers);
    window.cxButtonEdit1->setText(numbers.first());
    window.cxDateEdit1->setDate(Settlement);
    const qint64 memory = peakmemory::growthMb([&] { window.Run(); });
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, statistics] = alternateBest(ledgers, [&] { window.Run(); });

    std::printf("%s: %d contracts, %d rows\n", qPrintable(TestServer::backendName(backend)),
                Contracts, window.MemData().recordCount());
    std::printf("fee ledgers alone: %.1f ms, 汇总: %.1f ms\n", plain * 1e3, statistics * 1e3);
    std::printf("ratio: %.2f\n", statistics / plain);
    std::printf("memory: %lld MB\n", memory);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
