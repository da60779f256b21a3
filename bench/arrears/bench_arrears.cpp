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
#include "latefeebench.h"
#include "windowbench.h"

#include <QDateEdit>
#include <QLineEdit>

namespace
{

const latefeebench::Drive<TFormQkhzb> summary{
    "QKB", true,
    [](TFormQkhzb &window, const QString &contract, QDate settlement) {
        window.EditContracts->setText(contract);
        window.DateJsrq->setDate(settlement);
    },
    [](TFormQkhzb &window) { window.RunClick(); },
    [](TFormQkhzb &window) { return window.zfd().recordCount(); }};

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv,
                          [](TestServer::Backend backend) { latefeebench::run(backend, summary); });
}
