// The rent-out asset ledger over 500 contracts, 30 material names and 200,000 bill lines: the
// window's "统计" (its two statements, the exact products, the merge, the table and the grid)
// through a real appserver, against the same two statements read as plain queries on the same
// connection in the same run.
//
//   bench_ledgers      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X" (the window's median time over the plain queries') and
// "ratio: X" for the worst backend.
#include "assetledgers.h"
#include "benchcompany.h"
#include "medianseconds.h"
#include "memtable.h"
#include "remoteconnection.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateEdit>
#include <cstdio>

namespace
{

constexpr int Contracts = 500;
constexpr int Materials = 30;
constexpr int IssueBills = 20;  // per contract, 15 lines each
constexpr int ReturnBills = 10; // per contract, 10 lines each
constexpr int IssueLines = 15;
constexpr int ReturnLines = 10;
const QDate first(2025, 1, 1);

// Five hundred contracts of 50 customers, each issued twenty bills of fifteen lines over the
// year and giving back ten bills of ten lines: 200,000 lines of 90 specifications of thirty
// material names.
void fill(RemoteConnection &c)
{
    const QString range = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                         "from n where i<%1) ");
    c.begin();
    c.exec(range.arg(50) + "insert into khda(kh_bh,khqc) select i,'客户'||i from n");
    c.exec(range.arg(Contracts) + "insert into htkzb(ht_bh,htbh,khdabh,htlx,gcmc,lxr,zjs) "
                                  "select i,'HT-'||i,1+i%50,1,'工程'||i,'王工',0 from n");
    c.exec(range.arg(Materials) + "insert into clmc(cl_bh,clmc,fldw,jsdw) "
                                  "select i,'材料'||i,'根','米' from n");
    c.exec(range.arg(Materials * 3) + "insert into clbz(clgg_bh,cl_bh,clgg,cs) "
                                      "select i,1+i%30,'规格'||i,0.5+i%7 from n");
    // Dates are computed here and bound, a day of the year at a time.
    for (int d = 0; d < 365; ++d) {
        const QDate day = first.addDays(d);
        c.exec(range.arg(Contracts * IssueBills) +
                   "insert into fldzz(dj_bh,fldzbh,ht_bh,ck_bh,rq,clrq) "
                   "select i,'FL'||i,1+(i-1)%500,1,:d,:d from n where i%365=:k",
               {{"d", day}, {"k", d}});
        c.exec(range.arg(Contracts * ReturnBills) +
                   "insert into sldzz(dj_bh,sldbh,ht_bh,ck_bh,rq) "
                   "select i,'SL'||i,1+(i-1)%500,1,:d from n where i%365=:k",
               {{"d", day}, {"k", d}});
    }
    const QString issues = QString::number(IssueLines), returns = QString::number(ReturnLines);
    c.exec(range.arg(Contracts * IssueBills * IssueLines) +
           "insert into fldmxz(dj_bh,clgg_bh,sl) select 1+(i-1)/" + issues +
           ",1+(i*7)%90,2+i%9 from n");
    c.exec(range.arg(Contracts * ReturnBills * ReturnLines) +
           "insert into sldmxz(dj_bh,bh,clgg_bh,sl) select 1+(i-1)/" + returns + ",(i-1)%" +
           returns + ",1+(i*11)%90,1+i%5 from n");
    c.commit();
}

double run(TestServer::Backend backend)
{
    BenchCompany company(backend, fill);
    Tdata &data = company.data;
    const AssetLedger &rentOut = assetLedgers().first();
    AssetLedgerWindow window(data, rentOut);
    window.show();
    const QDate last = first.addDays(364);
    window.StartBox->setDate(first);
    window.EndBox->setDate(last);

    const BoundStatement contracts = assetledgers::contractStatement(rentOut, first, last);
    const BoundStatement nets = assetledgers::netStatement(
        {{rentOut.outLines, rentOut.outHeader, true}, {rentOut.inLines, rentOut.inHeader, false}},
        QStringLiteral("htkzb.zjs<>1"), first, last);
    int plainRows = 0;
    const double plainSeconds = medianSeconds([&] {
        plainRows = int(data.RADO().query(contracts.sql, contracts.params).rows.size() +
                        data.RADO().query(nets.sql, nets.params).rows.size());
    });
    const double timed = medianSeconds([&] { window.Run(); });
    const int shown = window.MemData().recordCount();
    if (shown != Contracts)
        qFatal("the window shows %d rows", shown);

    std::printf("%s: plain statements %.1f ms (%d rows), rent-out ledger %.1f ms (%d rows)\n",
                qPrintable(company.name), plainSeconds * 1e3, plainRows, timed * 1e3, shown);
    return timed / plainSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
