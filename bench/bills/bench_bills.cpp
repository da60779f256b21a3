// Saving issue bills through the bill frame against a real appserver, and the program's memory
// with its windows open on large bills.
//
//   bench_bills           SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend the bills per second of 1,000 bills of 20 lines, on fifty contracts, saved
// through the frame and of the same inserts sent as plain statements, one transaction per bill,
// and "ratio NAME: X" (the frame's time over the plain statements'); then "memory: N MB", the
// resident size of the program with the main window and ten bill windows open on bills of 200
// lines.
#include "issuebill.h"
#include "issuebillwindow.h"
#include "peakmemory.h"
#include "tdata.h"
#include "testserver.h"
#include "tmain.h"
#include "windowbench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <iterator>
#include <memory>

namespace
{

constexpr int Bills = 1000;
constexpr int LinesPerBill = 20;
constexpr int WindowLines = 200;
constexpr int Windows = 10;
// The bills are spread over contracts of their own, twenty to a contract as a busy site has
// them; their agreed quantities never bind.
constexpr int Contracts = 50;
constexpr int FirstContract = 1001;

int contractOf(int bill)
{
    return FirstContract + bill % Contracts;
}

void addContracts(RemoteConnection &c)
{
    const QString range = QStringLiteral("with recursive n(i) as (select %1 union all select i+1 "
                                         "from n where i<%2) ")
                              .arg(FirstContract)
                              .arg(FirstContract + Contracts - 1);
    c.exec(range + "insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,htlx,sbht,zjs,is_delete) "
                   "select i,'HTB'||i,1,'工程'||i,'地址'||i,1,1,0,0 from n");
    c.exec(range + "insert into htzl(ht_bh,clyf,yszddw,scf,xcf,bz) select i,30,5,10,10,0 from n");
    for (int material : {1, 2, 3})
        c.exec(range + "insert into zfbz(ht_bh,cl_bh,yzlsl,mdsl) select i,:cl,10000000,0 from n",
               {{"cl", material}});
}
// The catalogue's specifications of the three materials the contract rents out.
const int specifications[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
constexpr int Specifications = int(std::size(specifications));

// Fills a new bill of the frame with `lines` lines over the demonstration catalogue.
void fill(IssueBill &bill, int lines, int contract)
{
    bill.LoadBill(0);
    bill.editHeader();
    bill.ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
    bill.setContract(contract);
    for (int l = 0; l < lines; ++l) {
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specifications[l % Specifications]);
        bill.ADO_mx().fieldByName("sl")->setInteger(1 + l);
    }
    bill.ADO_mx().post();
    bill.internalFreight = QStringLiteral("35");
}

double frameSeconds(Tdata &data)
{
    IssueBill bill(data);
    QElapsedTimer timer;
    qint64 saving = 0;
    for (int b = 0; b < Bills; ++b) {
        fill(bill, LinesPerBill, contractOf(b));
        timer.start();
        if (!bill.save())
            qFatal("a bill was not saved");
        saving += timer.nsecsElapsed();
    }
    return saving / 1e9;
}

// The statements a save writes, sent as they are: header, transport row, lines, log row.
double plainSeconds(RemoteConnection &c)
{
    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < Bills; ++b) {
        c.begin();
        const int id =
            c.exec("insert into fldzz(fldzbh,rq,clrq,kpr,fhr,ck_bh,ht_bh,yf,scf,xcf,dj_lx) "
                   "values(:n,:d,:d,'系统管理员','刘芳',1,:h,0,0,0,0)",
                   {{"n", QStringLiteral("PL%1").arg(b)},
                    {"d", QDate(2024, 6, 1)},
                    {"h", contractOf(b)}})
                .newId.toInt();
        c.exec("insert into nbys(rq,djbh,zl,yf,ysmdd,cph,dj_bh,djlx) "
               "values(:d,:n,0,35,'',:p,:id,'FL')",
               {{"d", QDate(2024, 6, 1)},
                {"n", QStringLiteral("PL%1").arg(b)},
                {"p", ""},
                {"id", id}});
        for (int l = 0; l < LinesPerBill; ++l)
            c.exec("insert into fldmxz(sl,clgg_bh,dj_bh) values(:sl,:gg,:id)",
                   {{"sl", 1 + l}, {"gg", specifications[l % Specifications]}, {"id", id}});
        c.exec("insert into oper_log(dj_bh,dj_type,oper_name,oper_time,command_type,OperContent,"
               "djbh) values(:id,'材料发料单','系统管理员',:t,'新建','',:n)",
               {{"id", id},
                {"t", QDateTime::currentDateTime()},
                {"n", QStringLiteral("PL%1").arg(b)}});
        c.commit();
    }
    return timer.nsecsElapsed() / 1e9;
}

void run(TestServer::Backend backend)
{
    TestServer server(backend, true);
    Tdata data;
    data.RADO().open(server.options());
    data.loginState().setAdministrator();
    addContracts(data.RADO());
    const QString name = TestServer::backendName(backend);
    const double plain = plainSeconds(data.RADO());
    const double frame = frameSeconds(data);
    std::printf("%s: plain statements %.0f bills/s, frame %.0f bills/s\n", qPrintable(name),
                Bills / plain, Bills / frame);
    std::printf("ratio %s: %.2f\n", qPrintable(name), frame / plain);
    std::fflush(stdout);
}

void memory()
{
    TestServer server(TestServer::Backend::Sqlite, true);
    Tdata data;
    data.RADO().open(server.options());
    data.loginState().setAdministrator();
    addContracts(data.RADO());
    QList<int> bills;
    {
        IssueBill bill(data);
        for (int w = 0; w < Windows; ++w) {
            fill(bill, WindowLines, contractOf(w));
            bill.save();
            bills << bill.CurDjBh();
        }
    }
    QTemporaryDir folder;
    Tmain main(data, folder.path());
    main.show();
    std::vector<std::unique_ptr<TFormFld>> windows;
    for (int id : bills) {
        windows.push_back(std::make_unique<TFormFld>(data));
        windows.back()->setAttribute(Qt::WA_DeleteOnClose, false);
        windows.back()->LoadBill(id);
        windows.back()->show();
    }
    QApplication::processEvents();
    std::printf("memory: %lld MB\n", peakmemory::statusKb("VmRSS:") / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run, QStringLiteral("保存成功！"), memory);
}
