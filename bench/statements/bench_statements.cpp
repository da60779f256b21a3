// "结算" of the ordinary statement window, its grid shown, over the rent benchmark's contract
// of five years of daily movements, against the bare engine in the same run: engine A's
// Calculate and CopyResultTo into an in-memory table that no grid shows.
//
//   bench_statements      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio: X" (the window's best time over the bare engine's, the two run in
// turn; the goal is 1.3 at most).
#include "benchcontract.h"
#include "contractchoice.h"
#include "htzfjs_zfqda.h"
#include "medianseconds.h"
#include "rentcompany.h"
#include "statementwindow.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QApplication>
#include <QDateEdit>
#include <cstdio>

namespace
{

void run(TestServer::Backend backend)
{
    TestServer server(backend);
    Tdata data;
    data.RADO().open(server.options());
    RentCompany company(data.RADO());
    const int ht = benchcontract::fillContract(company);
    const QDate start = benchcontract::FirstDay.addDays(benchcontract::Days - 365);
    const QDate end = benchcontract::FirstDay.addDays(benchcontract::Days - 1);
    const StatementWindowSpec &spec = *statementWindow(QStringLiteral("TFormzfqdA"));

    StatementWindow window(data, spec);
    window.resize(1200, 800);
    window.show();
    window.Contract->take({ht, QStringLiteral("BENCH"), {}, {}, QStringLiteral("租出")});
    window.cxDateEdit1->setDate(start);
    window.cxDateEdit2->setDate(end);
    THtzfjs_zfqdA engine(data.RADO());
    engine.SetContract(ht);
    engine.SetStartDate(start);
    engine.SetEndDate(end);
    WindowTable bare(spec.fields);
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, shown] = alternateBest(
        [&] {
            bare.reopen();
            engine.Calculate();
            engine.CopyResultTo(bare);
        },
        [&] {
            window.Run();
            QApplication::processEvents();
        });

    std::printf("%s: %d statement rows\n", qPrintable(TestServer::backendName(backend)),
                window.MemZfd().recordCount());
    std::printf("window A: %.1f ms, engine A with its copy: %.1f ms\n", shown * 1e3, plain * 1e3);
    std::printf("ratio: %.2f\n", shown / plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
