#pragma once

#include "clock.h"
#include "companysettings.h"
#include "htzfjs.h"
#include "latefeecontracts.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "tdata.h"
#include "testserver.h"

#include <cstdio>

// The late-fee benchmarks: a statistics window's 汇总 over the generated contracts of
// latefeecontracts.h through a real appserver, against the fee ledger's Calculate alone on
// the same contracts in the same run. Prints per backend the rows, both best times,
// "ratio: X" (the window's best time over the ledgers') and "memory: N MB" (the peak
// resident growth during one 汇总).
namespace latefeebench
{

constexpr int Contracts = 100;
inline const QDate Settlement(2023, 6, 30);

// How a benchmark works its window, made on the data module and every contract number.
template <class Window> struct Drive {
    const char *prefix;  // of the contract numbers
    bool includeStorage; // the ledgers count storage, as the window does
    // Puts the first contract and the settlement day into the window's boxes.
    void (*setUp)(Window &window, const QString &contract, QDate settlement);
    void (*run)(Window &window); // its 汇总
    int (*rows)(Window &window); // of the result shown
};

template <class Window> void run(TestServer::Backend backend, const Drive<Window> &drive)
{
    TestServer server(backend, true);
    Tdata data;
    data.RADO().open(server.options());
    data.companySettings().load(data.RADO());
    QStringList numbers;
    const QList<int> ids =
        latefeecontracts::fill(data.RADO(), Contracts, QString::fromLatin1(drive.prefix), numbers);

    THtzfjs ledger(data.RADO(), data.companySettings().RaiseStartRule);
    const auto ledgers = [&] {
        for (int ht : ids) {
            ledger.LoadContract(ht);
            ledger.SetDetailOptions(true, false);
            ledger.SetIncludeStorage(drive.includeStorage);
            ledger.SetStartFromFirstBill(true);
            ledger.SetPeriod(Clock::today(), Settlement);
            ledger.Calculate();
        }
    };

    Window window(data, numbers);
    drive.setUp(window, numbers.first(), Settlement);
    const qint64 memory = peakmemory::growthMb([&] { drive.run(window); });
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, statistics] = alternateBest(ledgers, [&] { drive.run(window); });

    std::printf("%s: %d contracts, %d rows\n", qPrintable(TestServer::backendName(backend)),
                Contracts, drive.rows(window));
    std::printf("fee ledgers alone: %.1f ms, 汇总: %.1f ms\n", plain * 1e3, statistics * 1e3);
    std::printf("ratio: %.2f\n", statistics / plain);
    std::printf("memory: %lld MB\n", memory);
    std::fflush(stdout);
}

} // namespace latefeebench
