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
#include "contractgenerator.h"
#include "htzfjs.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "rentcompany.h"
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

// The contracts, each with late-fee terms and receipts of the kinds the summary reads;
// answers their ids, their numbers in `numbers`.
QList<int> fill(RemoteConnection &connection, QStringList &numbers)
{
    RentCompany company(connection);
    QList<int> ids;
    connection.begin();
    for (int i = 0; i < Contracts; ++i) {
        const auto contract = contractgenerator::generate(quint64(3500 + i));
        const QString htbh = QStringLiteral("QKB%1").arg(i, 3, 10, QLatin1Char('0'));
        const int ht = contractgenerator::store(company, contract, htbh);
        connection.exec(QStringLiteral("update htkzb set jszq=:n,znjqsrq=10 where ht_bh=:h"),
                        {{"h", ht}, {"n", 1 + i % 3}});
        connection.exec(QStringLiteral("update htzl set znjbfb=:r where ht_bh=:h"),
                        {{"h", ht}, {"r", QVariant::fromValue(Decimal::fromUnits(5, 4))}});
        for (int kind : {1, 1, 2, 6, 8})
            company.insert(QStringLiteral("jf"),
                           {{"ht_bh", ht},
                            {"jfrq", contract.first.addDays(30 * kind + i)},
                            {"fy_lx", kind},
                            {"szfs", 1},
                            {"fy", QVariant::fromValue(Decimal::fromUnits(100000 + i, 2))}});
        ids << ht;
        numbers << htbh;
    }
    connection.commit();
    return ids;
}

void run(TestServer::Backend backend)
{
    TestServer server(backend, true);
    Tdata data;
    data.RADO().open(server.options());
    data.companySettings().load(data.RADO());
    QStringList numbers;
    const QList<int> ids = fill(data.RADO(), numbers);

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
