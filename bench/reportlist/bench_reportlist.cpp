// The return list of one contract holding 100,000 return lines: the window's "统计" (its
// wait popup, the rows cut to their sizes, the grid) through a real appserver, against the
// same statement opened as a plain query on the same connection in the same run.
//
//   bench_reportlist      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X" (the window's median time over the plain query's) and
// "ratio: X" for the worst backend.
#include "benchcompany.h"
#include "billlinelists.h"
#include "medianseconds.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateEdit>
#include <cstdio>

namespace
{

constexpr int Lines = 100000;
constexpr int LinesPerBill = 20;
constexpr int Specifications = 300;

// One lease-out contract with a year of return bills, and a second contract's bills beside
// them that the list leaves out.
void fill(RemoteConnection &c)
{
    const QString range = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                         "from n where i<%1) ");
    c.begin();
    c.exec("insert into khda(kh_bh,khqc) values(1,'鼓楼建设')");
    c.exec("insert into htkzb(ht_bh,htbh,khdabh,htlx,gcmc) values(1,'L-1',1,1,'鼓楼工程'),"
           "(2,'L-2',1,1,'江北工程')");
    c.exec("insert into ck(ck_bh,ckmc) values(1,'江北仓库')");
    c.exec(range.arg(30) + "insert into clmc(cl_bh,clmc,fldw,jsdw) "
                           "select i,'材料'||i,'根','米' from n");
    c.exec(range.arg(Specifications) + "insert into clbz(clgg_bh,cl_bh,clgg,cs) "
                                       "select i,1+i%30,'规格'||i,1+i%7 from n");
    const int bills = 2 * Lines / LinesPerBill;
    c.exec(range.arg(bills) + "insert into sldzz(dj_bh,sldbh,ht_bh,kpr,cph,ck_bh) "
                              "select i,'SL'||i,1+i%2,'张伟','苏A12345',1 from n");
    // Four days of the year: the list orders by day, then by bill.
    const QDate days[] = {QDate(2025, 2, 1), QDate(2025, 5, 1), QDate(2025, 8, 1),
                          QDate(2025, 11, 1)};
    for (int k = 0; k < 4; ++k)
        c.exec("update sldzz set rq=:d where dj_bh%4=:k", {{"d", days[k]}, {"k", k}});
    const QString perBill = QString::number(LinesPerBill);
    c.exec(range.arg(bills * LinesPerBill) +
           "insert into sldmxz(dj_bh,bh,clgg_bh,sl) select 1+(i-1)/" + perBill + ",(i-1)%" +
           perBill + ",1+(i*7)%" + QString::number(Specifications) + ",1+i%9 from n");
    c.commit();
}

double run(TestServer::Backend backend)
{
    BenchCompany company(backend, fill, QStringLiteral("%1 return lines").arg(2 * Lines));
    Tdata &data = company.data;
    const QString &name = company.name;

    const BillLineList &returns = billLineLists().at(1);
    BillLineListWindow window(data, returns);
    window.show();
    window.Contract->take({1, "L-1", "鼓楼建设", "鼓楼工程", "租出"});
    window.StartBox->setDate(QDate(2025, 1, 1));
    window.EndBox->setDate(QDate(2025, 12, 31));

    const BoundStatement statement =
        billlines::statement(returns, 1, QDate(2025, 1, 1), QDate(2025, 12, 31));
    Query plain(&data.RADO());
    plain.setSql(statement.sql);
    for (auto it = statement.params.begin(); it != statement.params.end(); ++it)
        plain.setParam(it.key(), it.value());
    const double plainSeconds = medianSeconds([&] {
        plain.close();
        plain.open();
    });
    const double timed = medianSeconds([&] { window.Run(); });
    const int shown = window.ListQuery().recordCount();
    if (shown != plain.recordCount() || shown != Lines)
        qFatal("the window shows %d lines, the plain query %d", shown, plain.recordCount());

    std::printf("%s: plain query %.1f ms, return list %.1f ms (%d lines)\n", qPrintable(name),
                plainSeconds * 1e3, timed * 1e3, shown);
    return timed / plainSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
