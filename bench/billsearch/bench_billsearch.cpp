// The advanced bill search over 1,000,000 bill lines of the eight searched kinds: the search
// window's "查找" through a real appserver, against the same select sent straight to the
// backend (SQLite's own library on the company file, libpq on PostgreSQL) in the same run,
// every value of every row read.
//
//   bench_billsearch      SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X" (the window's median time over the plain select's) and
// "ratio: X" for the worst backend; then "memory: N MB", the peak growth of the program's
// resident size by a search window making a list cut at its row limit.
#include "benchcompany.h"
#include "billsearch.h"
#include "billsearchwindow.h"
#include "collation.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "tdata.h"
#include "testserver.h"
#include "windowbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace
{

constexpr int Lines = 1000000;
constexpr int LinesPerBill = 20;
constexpr int Specifications = 300;
constexpr int Materials = 30;
constexpr int Contracts = 500;
constexpr int Days = 1095; // three years of bills from 2022-01-01

// Each kind's share of the lines in per mille, by code 1 to 8: issues and returns make up
// most of a leasing company's movements.
constexpr int perMille[] = {380, 340, 60, 50, 60, 50, 30, 30};

QString filled(QString sql, const QList<std::pair<const char *, QString>> &tokens)
{
    for (const auto &[token, value] : tokens)
        sql.replace(QLatin1Char('{') + QLatin1String(token) + QLatin1Char('}'), value);
    return sql;
}

void fill(RemoteConnection &c, TestServer::Backend backend)
{
    const QString range = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 "
                                         "from n where i<%1) ");
    c.begin();
    c.exec(range.arg(Materials) + "insert into clmc(cl_bh,clmc,fldw,jsdw) "
                                  "select i,'材料'||i,'根','米' from n");
    c.exec(range.arg(Specifications) + "insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) "
                                       "select i,1+i%30,'规格'||i,1,1 from n");
    c.exec(range.arg(50) + "insert into khda(kh_bh,khqc) select i,'客户单位'||i from n");
    c.exec(range.arg(Contracts) +
           "insert into htkzb(ht_bh,htbh,khdabh,gcmc,gcdz,lxr,htlx,sbht,zjs,is_delete) "
           "select i,'HT'||i,1+i%50,'工程'||i,'地址'||i,'负责人'||i,1,1,0,0 from n");
    const QString day = backend == TestServer::Backend::Postgres
                            ? QStringLiteral("date '2022-01-01'+(i*7)%{days}")
                            : QStringLiteral("date('2022-01-01','+'||((i*7)%{days})||' days')");
    int firstBill = 1;
    for (const billsearch::Kind &k : billsearch::kinds()) {
        const BillKind &bill = billkinds::of(k.bill);
        const int lines = Lines / 1000 * perMille[k.lx - 1];
        const int bills = lines / LinesPerBill;
        // A tenth of the purchase and sale bills have no contract.
        const bool trade = k.bill == BillKind::Purchase || k.bill == BillKind::Sale;
        const QList<std::pair<const char *, QString>> tokens{
            {"header", bill.header},
            {"lines", bill.lines},
            {"number", bill.numberColumn},
            {"contract", trade ? QStringLiteral("case when i%10=0 then 0 else 1+i%{contracts} end")
                               : QStringLiteral("1+i%{contracts}")},
            {"day", day},
            {"first", QString::number(firstBill)},
            {"last", QString::number(firstBill + bills - 1)},
            {"lastLine", QString::number(lines - 1)},
            {"perBill", QString::number(LinesPerBill)},
            {"specs", QString::number(Specifications)},
            {"contracts", QString::number(Contracts)},
            {"days", QString::number(Days)}};
        c.exec(filled(filled("with recursive n(i) as (select {first} union all select i+1 from n "
                             "where i<{last}) insert into {header}(dj_bh,{number},rq,kpr,cph,"
                             "ck_bh,ht_bh) select i,'DJ'||i,{day},'开票员'||(i%7),'苏A'||(i%97),"
                             "1,{contract} from n",
                             tokens),
                      tokens));
        // Line numbers are unique over every table, so that identity keys never collide.
        c.exec(filled("with recursive n(i) as (select 0 union all select i+1 from n "
                      "where i<{lastLine}) insert into {lines}(dj_bh,bh,clgg_bh,sl) "
                      "select {first}+i/{perBill},({first}-1)*{perBill}+i,1+(i*7)%{specs},"
                      "1+i%9 from n",
                      tokens));
        firstBill += bills;
    }
    c.commit();
}

// A month of bills of eleven of the thirty material names (材料1, 材料10 to 材料19).
billsearch::Conditions monthOfSomeMaterials()
{
    billsearch::Conditions c;
    c.byDate = true;
    c.from = QDate(2023, 3, 1);
    c.to = QDate(2023, 3, 31);
    c.material = QStringLiteral("材料1");
    return c;
}

// The select with its named parameters, sent straight to SQLite; every value of every row
// read. Answers the rows.
qint64 plainSqlite(sqlite3 *db, const BoundStatement &s)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = s.sql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
    for (auto it = s.params.begin(); it != s.params.end(); ++it) {
        const QByteArray name = ':' + it.key().toUtf8();
        const QVariant &v = it.value();
        const QByteArray text = v.metaType().id() == QMetaType::QDate
                                    ? v.toDate().toString(Qt::ISODate).toUtf8()
                                    : v.toString().toUtf8();
        sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, name.constData()),
                          text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                sqlite3_column_int64(stmt, i);
                break;
            case SQLITE_FLOAT:
                sqlite3_column_double(stmt, i);
                break;
            default:
                sqlite3_column_text(stmt, i);
                break;
            }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

constexpr Oid TextOid = 25, DateOid = 1082;

// The same through libpq: the named parameters become $1, $2... in the order they appear.
qint64 plainPostgres(PGconn *pg, const BoundStatement &s)
{
    QString sql = s.sql;
    QList<QByteArray> values;
    QList<Oid> types; // dates as dates, texts as text, as the server's driver sends them
    static const QRegularExpression name(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    QRegularExpressionMatch m;
    while ((m = name.match(sql)).hasMatch()) {
        const QVariant &v = s.params.value(m.captured(1));
        const bool date = v.metaType().id() == QMetaType::QDate;
        values << (date ? v.toDate().toString(Qt::ISODate) : v.toString()).toUtf8();
        types << (date ? DateOid : TextOid);
        sql.replace(m.capturedStart(), m.capturedLength(),
                    QStringLiteral("$%1").arg(values.size()));
    }
    QList<const char *> pointers;
    for (const QByteArray &v : values)
        pointers << v.constData();
    PGresult *r = PQexecParams(pg, sql.toUtf8().constData(), int(pointers.size()),
                               types.constData(), pointers.constData(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        qFatal("postgres: %s", PQerrorMessage(pg));
    const int rows = PQntuples(r), columns = PQnfields(r);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            PQgetvalue(r, row, column);
    PQclear(r);
    return rows;
}

QByteArray pgConnectionKeys(const TestServer &server)
{
    return (qEnvironmentVariable("QINTRA_TEST_PG") + QStringLiteral(" dbname=") +
            server.pgDatabase(server.connectionName()))
        .toUtf8();
}

void setConditions(TFormcldjgjcao &w, const billsearch::Conditions &c)
{
    w.CheckDate->setChecked(c.byDate);
    w.DateStart->setDate(c.from);
    w.DateEnd->setDate(c.to);
    w.ComboClmc->setEditText(c.material);
}

double run(TestServer::Backend backend)
{
    BenchCompany company(
        backend, [backend](RemoteConnection &c) { fill(c, backend); },
        QStringLiteral("%1 bill lines").arg(Lines));
    const TestServer &server = company.server;
    Tdata &data = company.data;
    const QString &name = company.name;

    const billsearch::Conditions conditions = monthOfSomeMaterials();
    const BoundStatement statement = std::get<BoundStatement>(billsearch::statement(conditions));
    qint64 plainRows = 0;
    double plain = 0;
    if (backend == TestServer::Backend::Postgres) {
        PGconn *pg = PQconnectdb(pgConnectionKeys(server).constData());
        if (PQstatus(pg) != CONNECTION_OK)
            qFatal("postgres: %s", PQerrorMessage(pg));
        plain = medianSeconds([&] { plainRows = plainPostgres(pg, statement); });
        PQfinish(pg);
    } else {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(server.sqlitePath(server.connectionName()).toUtf8().constData(), &db,
                            SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("sqlite: cannot open the company file");
        registerSqliteCollation(db);
        plain = medianSeconds([&] { plainRows = plainSqlite(db, statement); });
        sqlite3_close(db);
    }

    TFormcldjgjcao window(data, nullptr);
    window.show();
    setConditions(window, conditions);
    const double timed = medianSeconds([&] { window.Find(); });
    const int shown = window.Results.recordCount();
    if (shown != plainRows)
        qFatal("the window shows %d lines, the plain select %lld", shown, plainRows);

    std::printf("%s: plain select %.1f ms, search window %.1f ms (%d lines)\n", qPrintable(name),
                plain * 1e3, timed * 1e3, shown);
    std::fflush(stdout);
    return timed / plain;
}

// A window whose search stops at the row limit: every bill of a year.
void memory()
{
    TestServer server(TestServer::Backend::Sqlite);
    Tdata data;
    data.RADO().open(server.options());
    data.loginState().setAdministrator();
    fill(data.RADO(), TestServer::Backend::Sqlite);
    QApplication::processEvents();
    const qint64 before = peakmemory::statusKb("VmRSS:");
    peakmemory::resetPeak();
    TFormcldjgjcao window(data, nullptr);
    window.show();
    billsearch::Conditions year;
    year.byDate = true;
    year.from = QDate(2023, 1, 1);
    year.to = QDate(2023, 12, 31);
    setConditions(window, year);
    window.Find();
    QApplication::processEvents();
    std::printf("search window with %d lines: %lld MB more resident, at most %lld MB more\n",
                window.Results.recordCount(), (peakmemory::statusKb("VmRSS:") - before) / 1024,
                (peakmemory::statusKb("VmHWM:") - before) / 1024);
    std::printf("memory: %lld MB\n",
                std::max<qint64>(0, peakmemory::statusKb("VmHWM:") - before) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run, billsearch::rowLimitMessage(), memory);
}
