// "欠款汇总表"'s 汇总 over 100 generated contracts (bills of every kind over up to three
// years, cycles of one to three months with late fees, a few receipts each) through a real
// appserver, against the fee ledger's Calculate alone on the same contracts in the same run: the
// summary's own work is the late-fee walk, the receipts and the rows.
//
//   bench_arrears         SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio: X" (the summary's best time over the ledgers') and
// "memory: N MB" (the peak resident growth during one 汇总).
#include "arrearswindow.h"
#include "companysettings.h"
#include "htzfjs.h"
#include "latefeecontracts.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateEdit>
#include <QLineEdit>
#include <cstdio>
#include <functional>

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
        latefeecontracts::fill(data.RADO(), Contracts, QStringLiteral("QKB"), numbers);

    THtzfjs ledger(data.RADO(), data.companySettings().RaiseStartRule);
    const auto ledgers = [&] {
        for (int ht : ids) {
            ledger.LoadContract(ht);
            ledger.SetDetailOptions(true, false);
            ledger.SetIncludeStorage(true);
            ledger.SetStartFromFirstBill(true);
            ledger.SetPeriod(QDate::currentDate(), Settlement);
            ledger.Calculate();
        }
    };

    TFormQkhzb window(data, numbers);
    window.EditContracts->setText(numbers.first());
    window.DateJsrq->setDate(Settlement);
    const qint64 memory = peakmemory::growthMb([&] { window.RunClick(); });
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, summary] = alternateBest(ledgers, [&] { window.RunClick(); });

    std::printf("%s: %d contracts, %d rows\n", qPrintable(TestServer::backendName(backend)),
                Contracts, window.zfd().recordCount());
    std::printf("fee ledgers alone: %.1f ms, 汇总: %.1f ms\n", plain * 1e3, summary * 1e3);
    std::printf("ratio: %.2f\n", summary / plain);
    std::printf("memory: %lld MB\n", memory);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
