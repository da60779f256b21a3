// "内部运费汇总表"'s 汇总 and "内部装卸费对帐单"'s 统计 over a year of bills of all nine kinds
// with 200,000 lines, 20 vehicles, three regions and one loading team on every bill, through a
// real appserver, each against its own statement sent straight to the same server in the same
// run.
//
//   bench_freight     SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio summary: X" and "ratio loading: X" (the window's best time over
// the statement's) and "memory: N MB" (the peak resident growth during one 汇总).
#include "accountreportwindows.h"
#include "freightreports.h"
#include "freightreportwindows.h"
#include "lookupcombo.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "tdata.h"
#include "teamstatements.h"
#include "testserver.h"
#include "windowbench.h"

#include <QDateEdit>
#include <cstdio>

namespace
{

// The 200,000 lines make 20,000 bills of ten lines. Split over the nine kinds, that is 20000 / 9 =
// 2222 bills and 22,220 lines per kind, so 199,980 lines are written in all.
constexpr int Lines = 200000;
constexpr int LinesPerBill = 10;
constexpr int Vehicles = 20;
constexpr int Contracts = 200;
// insertRows packs this many rows into each insert statement. A kind's 22,220 lines therefore go
// out as 45 statements: 44 of 500 rows and a last one of 220.
constexpr int RowsPerStatement = 500;
// 2024 has 366 days, so the r % 366 day offsets used in fill land on every date from First to Last
// and never past it.
const QDate First(2024, 1, 1), Last(2024, 12, 31);

// One bill kind: the table of its headers, the table of its lines, and how the rows of each are
// shaped.
struct Kind {
    const char *header;
    const char *lines;
    bool contract; // a customer bill, of a contract; otherwise a region of its own
    bool position; // the lines are numbered within their bill, not by themselves
};
// Six kinds are contract bills and three are region bills. Four of the contract kinds number their
// lines. dbdzz is given its own column list in fill.
const Kind kinds[] = {{"fldzz", "fldmxz", true, false},    {"sldzz", "sldmxz", true, true},
                      {"zcdzz", "zcdmxz", true, true},     {"zcthdzz", "zcthdmxz", true, false},
                      {"zrdzz", "zrdmxz", true, true},     {"zrghdzz", "zrghdmxz", true, true},
                      {"gmrkd", "gmrkdmxz", false, false}, {"csdzz", "csdmxz", false, false},
                      {"dbdzz", "dbdmxz", false, false}};

// Runs one multi-row "values" statement per chunk of rows, each cell bound as a named parameter.
// head must end just before the row tuples. row receives the absolute row index.
void insertRows(RemoteConnection &connection, const QString &head, int count,
                const std::function<QVariantList(int)> &row)
{
    for (int start = 0; start < count; start += RowsPerStatement) {
        QStringList values;
        SqlParams params;
        for (int r = start; r < std::min(count, start + RowsPerStatement); ++r) {
            const QVariantList cells = row(r);
            QStringList marks;
            for (int c = 0; c < cells.size(); ++c) {
                // Names restart with each chunk, so they are unique only within one statement.
                // Absolute row 501 is the chunk's second row, so its first cell is bound as p1_0.
                const QString name = QStringLiteral("p%1_%2").arg(r - start).arg(c);
                marks << u':' + name;
                params.insert(name, cells.at(c));
            }
            values << u'(' + marks.join(u',') + u')';
        }
        // An empty count runs no statement at all.
        connection.exec(head + values.join(u','), params);
    }
}

// Cycles through the twenty plates that the vehicle rows also get. Bill 23 gets 苏A10003, the plate
// of vehicle row 3, so every bill's plate belongs to a listed vehicle.
QString plate(int n)
{
    return QStringLiteral("苏A%1").arg(10000 + n % Vehicles);
}

void fill(RemoteConnection &connection)
{
    // Every insert runs in one transaction, committed at the end of fill.
    connection.begin();
    connection.exec(QStringLiteral("insert into nbyfbz(dq_bh,qymc,yf) values(1,'甲',25),"
                                   "(2,'乙',35),(3,'丙',30)"));
    connection.exec(QStringLiteral("insert into clmc(cl_bh,clmc) values(1,'钢管')"));
    // The single loading contract covers the whole year. Its key 1 is the value run later gives
    // both the loading window and its plain statement.
    connection.exec(QStringLiteral("insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,kssj,jssj,ht_lx) "
                                   "values(1,'LW1','装卸一队','2024-01-01','2024-12-31',2)"));
    connection.exec(QStringLiteral("insert into nblwfybz(nbht_bh,cl_bh,clgg_bh,fy_lb,fybz,"
                                   "js_fybz) values(1,1,0,2,'0.5','0.1'),(1,1,0,3,'0.4','0.1')"));
    // Forty specs of material 1. Every bill line points at one of them through r % 40 + 1.
    insertRows(connection, QStringLiteral("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values "), 40,
               [](int r) {
                   return QVariantList{r + 1, 1, QStringLiteral("%1米").arg(r + 1), r % 6 + 1,
                                       QStringLiteral("3.84")};
               });
    insertRows(connection, QStringLiteral("insert into yscl(cl_bh,cz,cph,ylf,tcf,fwfxj) values "),
               Vehicles, [](int r) {
                   return QVariantList{r + 1, QStringLiteral("车主%1").arg(r), plate(r), 800,
                                       200,   QStringLiteral("0.05")};
               });
    // Contract bills pick ht_bh 1 to 200 through r % Contracts + 1, so each contract is used.
    insertRows(connection,
               QStringLiteral("insert into htkzb(ht_bh,htbh,khdabh,dq_bh,zjs,is_delete) values "),
               Contracts, [](int r) {
                   return QVariantList{r + 1, QStringLiteral("HT%1").arg(r), 1, r % 4, 0, 0};
               });
    // 2000 payments spread over the year and cycling over vehicle ids 1 to 20. Every third payment
    // is -50 and the rest are 30.
    insertRows(connection, QStringLiteral("insert into fkd(fkdbh,rq,fklx,fk_id,fkje) values "),
               2000, [](int r) {
                   return QVariantList{QStringLiteral("FK%1").arg(r), First.addDays(r % 366),
                                       r % 4 + 1, r % Vehicles + 1, r % 3 == 0 ? -50 : 30};
               });
    // Each header table's keys start again at 1. Its line rows find their bill through r /
    // LinesPerBill + 1.
    const int bills = Lines / LinesPerBill;
    for (int k = 0; k < int(std::size(kinds)); ++k) {
        const Kind &kind = kinds[k];
        const int count = bills / int(std::size(kinds));
        const QString header = QLatin1String(kind.header);
        const bool transfer = header == u"dbdzz";
        insertRows(
            connection,
            transfer ? QStringLiteral("insert into dbdzz(dj_bh,rq,db_lx,dq_bh,cph,zxd) values ")
            : kind.contract
                ? QStringLiteral("insert into %1(dj_bh,rq,ht_bh,yf,Cph,zxd) values ").arg(header)
                : QStringLiteral("insert into %1(dj_bh,rq,dq_bh,yf,Cph,zxd) values ").arg(header),
            count, [&](int r) {
                const QVariant date = First.addDays(r % 366);
                if (transfer)
                    return QVariantList{r + 1, date, r % 2 + 1, r % 4, plate(r), 1};
                // Every fifth bill carries a fee of 400 and the others 0. Contract bills name a
                // contract, region bills a value of r % 4.
                return QVariantList{
                    r + 1,    date, kind.contract ? r % Contracts + 1 : r % 4, r % 5 == 0 ? 400 : 0,
                    plate(r), 1};
            });
        const QString lines = QLatin1String(kind.lines);
        insertRows(connection,
                   kind.position
                       ? QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,sl) values ").arg(lines)
                       : QStringLiteral("insert into %1(dj_bh,clgg_bh,sl) values ").arg(lines),
                   count * LinesPerBill, [&kind](int r) {
                       QVariantList row{r / LinesPerBill + 1, r % 40 + 1, r % 300 + 1};
                       if (kind.position)
                           row.insert(1, r % LinesPerBill);
                       return row;
                   });
    }
    connection.commit();
}

// Fills the database once, then times each of the two windows against its own statement on the
// same connection.
void run(TestServer::Backend backend)
{
    TestServer server(backend, false);
    Tdata data;
    data.RADO().open(server.options());
    fill(data.RADO());

    // The summary window over the full year, matched by vehicleSummary over the same First and
    // Last.
    TFormcph window(data);
    window.StartBox->setDate(First);
    window.EndBox->setDate(Last);
    const BoundStatement statement = freightreports::vehicleSummary(First, Last);
    // Memory is taken over a single Run, made before the timed rounds.
    const qint64 memory = peakmemory::growthMb([&] { window.Run(); });
    // Turn about, so that a busy moment of the machine weighs on both alike.
    const auto [plain, summary] = alternateBest(
        [&] { data.RADO().query(statement.sql, statement.params); }, [&] { window.Run(); });

    // The loading statement window is built from the row rowOf finds. That row is dereferenced at
    // once, so "TFormNbzxfdzd" must be found.
    AccountReportWindow loading(data, *AccountReportWindow::rowOf(QStringLiteral("TFormNbzxfdzd")));
    loading.ObjectBox->SetKeyValue(1);
    loading.StartBox->setDate(First);
    loading.EndBox->setDate(Last);
    const BoundStatement fees =
        teamstatements::statement(teamstatements::Kind::LoadingFees, {1, First, Last});
    // The pair holds the statement's best time first and the window's second, in the order the two
    // lambdas are passed.
    const auto [plainFees, statementRun] =
        alternateBest([&] { data.RADO().query(fees.sql, fees.params); }, [&] { loading.Run(); });

    std::printf("%s: %d lines, %d vehicles listed, %d loading rows\n",
                qPrintable(TestServer::backendName(backend)), Lines,
                window.ListQuery().recordCount(), loading.ListQuery().recordCount());
    std::printf("summary statement: %.1f ms, 汇总: %.1f ms\n", plain * 1e3, summary * 1e3);
    std::printf("loading statement: %.1f ms, 统计: %.1f ms\n", plainFees * 1e3, statementRun * 1e3);
    // A ratio of 1.20 means the window's best run took a fifth longer than the statement alone,
    // for example 120 ms against 100 ms.
    std::printf("ratio summary: %.2f\n", summary / plain);
    std::printf("ratio loading: %.2f\n", statementRun / plainFees);
    std::printf("memory: %lld MB\n", memory);
    std::fflush(stdout);
}

} // namespace

// runWindowBench calls run for each backend it tests.
int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
