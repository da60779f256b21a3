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
#include "latefeebench.h"
#include "leasecostwindow.h"
#include "memtable.h"
#include "windowbench.h"

#include <QDateEdit>
#include <QLineEdit>

namespace
{

const latefeebench::Drive<TFormZlfytjb> statistics{
    "ZLB", false,
    [](TFormZlfytjb &window, const QString &contract, QDate settlement) {
        window.cxButtonEdit1->setText(contract);
        window.cxDateEdit1->setDate(settlement);
    },
    [](TFormZlfytjb &window) { window.Run(); },
    [](TFormZlfytjb &window) { return window.MemData().recordCount(); }};

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(
        argc, argv, [](TestServer::Backend backend) { latefeebench::run(backend, statistics); });
}
