// The return statement of one contract in fee mode by bill over five years of daily bills
// (30 materials, loss lines and freight): the window's "统计" (the statement's queries, the
// exact products, the cross-tab, the table and the grid) through a real appserver, against the
// same queries read as plain queries on the same connection in the same run.
//
//   bench_crosstab      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X" (the window's median time over the plain queries') and
// "ratio: X" for the worst backend.
#include "benchcompany.h"
#include "billstatements.h"
#include "medianseconds.h"
#include "memtable.h"
#include "remoteconnection.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QCheckBox>
#include <QDateEdit>
#include <cstdio>

namespace
{

constexpr int Days = 1826; // five years
constexpr int LinesPerBill = 12;
constexpr int Materials = 30;
const QDate first(2021, 1, 1);

// One lease-out contract with a return bill a day (every eighth day two), each with a dozen
// lines of the thirty materials, freight on every third and a loss line on every fifth.
void fill(RemoteConnection &c)
{
    const QString range = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                         "from n where i<%1) ");
    c.begin();
    c.exec("insert into khda(kh_bh,khqc) values(1,'鼓楼建设')");
    c.exec("insert into htkzb(ht_bh,htbh,khdabh,htlx,gcmc) values(1,'L-1',1,1,'鼓楼工程')");
    c.exec("insert into zflx(bh,zflx) values(1,'丢失'),(2,'维修')");
    c.exec(range.arg(Materials) + "insert into clmc(cl_bh,clmc,fldw,jsdw) "
                                  "select i,'材料'||i,'根','米' from n");
    c.exec(range.arg(Materials * 3) + "insert into clbz(clgg_bh,cl_bh,clgg,cs) "
                                      "select i,1+i%30,'规格'||i,0.5+i%7 from n");
    // Dates are computed here and bound, a bill at a time.
    const int bills = Days + Days / 8;
    for (int i = 1; i <= bills; ++i)
        c.exec("insert into sldzz(dj_bh,sldbh,ht_bh,ck_bh,rq,yf) values(:i,:n,1,1,:d,:f)",
               {{"i", i},
                {"n", QStringLiteral("SL%1").arg(i)},
                {"d", first.addDays(i <= Days ? i - 1 : (i - Days - 1) * 8)},
                {"f", i % 3 == 0 ? QStringLiteral("12.5") : QStringLiteral("0")}});
    const QString perBill = QString::number(LinesPerBill);
    c.exec(range.arg(bills * LinesPerBill) +
           "insert into sldmxz(dj_bh,bh,clgg_bh,sl) select 1+(i-1)/" + perBill + ",(i-1)%" +
           perBill + ",1+(i*7)%" + QString::number(Materials * 3) + ",1+i%9 from n");
    c.exec(range.arg(bills / 5) + "insert into sldxlclmx(dj_bh,clgg_bh,xlbz_bh,sl) "
                                  "select i*5,1,1+i%2,1 from n");
    c.commit();
}

double run(TestServer::Backend backend)
{
    BenchCompany company(backend, fill, QStringLiteral("bills"));
    Tdata &data = company.data;
    const QString &name = company.name;

    const BillStatement &returns = billStatements().at(1);
    BillStatementWindow window(data, returns);
    window.show();
    window.Contract->take({1, "L-1", "鼓楼建设", "鼓楼工程", "租出"});
    window.StartBox->setDate(first);
    window.EndBox->setDate(first.addDays(Days - 1));
    window.FeeBox->setChecked(true);
    window.ByBillBox->setChecked(true);

    const billstatements::Queries queries{returns, true};
    const SqlParams params{{QStringLiteral("ht_bh"), 1},
                           {QStringLiteral("kss"), first},
                           {QStringLiteral("jssj"), first.addDays(Days)}};
    int plainRows = 0;
    const double plainSeconds = medianSeconds([&] {
        plainRows = 0;
        for (const QString &sql : {queries.materials(), queries.lossTypes(), queries.feeSums(),
                                   queries.values(), queries.lossValues()})
            plainRows += int(data.RADO().query(sql, params).rows.size());
    });
    const double timed = medianSeconds([&] { window.Run(); });
    const int shown = window.MemData().recordCount();
    if (shown != Days + Days / 8)
        qFatal("the window shows %d rows", shown);

    std::printf("%s: plain queries %.1f ms (%d rows), return statement %.1f ms (%d rows)\n",
                qPrintable(name), plainSeconds * 1e3, plainRows, timed * 1e3, shown);
    return timed / plainSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
