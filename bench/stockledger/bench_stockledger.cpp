// The warehouse stock ledger of every warehouse and material name over a year of 200,000 bill
// lines of every kind: the window's "统计" (its statement, the exact balances, the table and
// the grid) through a real appserver, against the ledger's two statements sent straight to the
// same server with the balances kept in a plain loop, in the same run.
//
//   bench_stockledger    SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio NAME: X" (the window's median time over the plain way's), "ratio:
// X" for the worst backend, and "memory: N MB", the peak resident growth of one run.
#include "benchcompany.h"
#include "dataset.h"
#include "decimal.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "rentvalues.h"
#include "stockbills.h"
#include "stockledgerwindow.h"
#include "windowbench.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHash>
#include <cstdio>

namespace
{

constexpr int Lines = 200000;
const QDate start(2025, 1, 15), end(2025, 12, 31); // January's bills make the opening

// The ledger's line tables as plain statements write them: whom the bill is with gives the
// remark and the name, empty where the bill is with nobody.
struct Kind {
    const char *lines, *header, *number, *prefix;
    bool in;
    const char *party; // joins after the header `h`, giving `bz` and `gcmc`
    const char *test;
    const char *pieces;
};

const char *const contract =
    "left join htkzb k on k.ht_bh=h.ht_bh left join khda c on c.kh_bh=k.khdabh|k.gcmc|c.khqc";
const char *const customer = "left join khda c on c.kh_bh=h.kh_bh|c.khqc|c.khqc";
const char *const warehouse = "left join ck w on w.ck_bh=h.ck_bh|w.ckmc|w.ckmc";

const Kind kinds[] = {
    {"fldmxz", "fldzz", "fldzbh", "FL", false, contract, "", "sl"},
    {"sldmxz", "sldzz", "sldbh", "SL", true, contract, "", "sl"},
    {"zcdmxz", "zcdzz", "zcdbh", "ZC", true, contract, "", "sl"},
    {"zcthdmxz", "zcthdzz", "zcthdbh", "TH", false, contract, "", "sl"},
    {"zrdmxz", "zrdzz", "zrdbh", "ZR", true, contract, "", "sl"},
    {"zrghdmxz", "zrghdzz", "zrghdbh", "GH", false, contract, "", "sl"},
    {"csdmxz", "csdzz", "csdbh", "CS", false, customer, "", "sl"},
    {"gmrkdmxz", "gmrkd", "rkdbh", "GM", true, customer, "", "sl"},
    {"dbdmxz", "dbdzz", "dbdbh", "DB", false, warehouse, " where h.db_lx=1", "sl"},
    {"dbdmxz", "dbdzz", "dbdbh", "DB", true, warehouse, " where h.db_lx=2", "sl"},
    {"pcdmxz", "pcdzz", "pcdbh", "PD", true, warehouse, "", "sy_sl"},
};

// Every line of every kind with its date, warehouse, number, remark and name.
QString unionOfLines()
{
    QStringList parts;
    for (const Kind &k : kinds) {
        const QStringList party = QString::fromLatin1(k.party).split(u'|');
        const QString pieces = QStringLiteral("coalesce(m.%1,0)").arg(QLatin1String(k.pieces));
        parts << QStringLiteral("select m.clgg_bh,%1 as sl_r,%2 as sl_c,h.rq,h.ck_bh,h.%3 as djbh,"
                                "%4 as bz,%5 as gcmc from %6 m join %7 h on h.dj_bh=m.dj_bh %8%9")
                     .arg(k.in ? pieces : QStringLiteral("0"), k.in ? QStringLiteral("0") : pieces,
                          QLatin1String(k.number), party[1], party[2], QLatin1String(k.lines),
                          QLatin1String(k.header), party[0], QLatin1String(k.test));
    }
    return parts.join(QStringLiteral(" union all "));
}

// Contracts of ten customers with their projects, customers on most trade bills, a number on
// every bill; one return bill in ten a settlement's closing bill or a compensation's receipt,
// one storage return in twenty a closing bill. One trade bill in seven has no customer, and
// one customer's bill in thirteen names a contract deleted since: the ledger shows them too.
void fill(RemoteConnection &c)
{
    const StockRule rule;
    stockbills::fill(c, rule, Lines);
    c.begin();
    c.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<10) "
           "insert into khda(kh_bh,khdm,khqc) select i,'K'||i,'客户'||i from n");
    c.exec("update htkzb set khdabh=1+ht_bh%10,gcmc='工程'||ht_bh");
    for (const char *header : {"csdzz", "gmrkd"})
        c.exec(
            QStringLiteral("update %1 set kh_bh=case when dj_bh%7=0 then null else 1+dj_bh%10 end")
                .arg(QLatin1String(header)));
    for (const char *header : {"sldzz", "zrdzz", "zcdzz", "fldzz", "zcthdzz", "zrghdzz"})
        c.exec(
            QStringLiteral("update %1 set ht_bh=999 where dj_bh%13=0").arg(QLatin1String(header)));
    for (const Kind &k : kinds)
        c.exec(QStringLiteral("update %1 set %2='%3'||dj_bh")
                   .arg(QLatin1String(k.header), QLatin1String(k.number), QLatin1String(k.prefix)));
    c.exec("update sldzz set sldbh=case when dj_bh%20=0 then 'TP'||dj_bh else '7777777' end "
           "where dj_bh%10=0");
    c.exec("update zcthdzz set zcthdbh='7777777' where dj_bh%20=0");
    c.commit();
}

bool keepsBalance(const QString &number)
{
    return number == u"7777777" || number.startsWith(u"TP");
}

struct Plain {
    QHash<QString, Decimal> balances; // each material's closing balance
    qsizetype lines = 0;              // opening lines and the period's lines
};

// The plain way: the opening sums and the period's lines as two statements, each line's
// balance kept per material in a hash.
Plain plainLedger(RemoteConnection &c)
{
    const QString lines = unionOfLines();
    const SqlParams params{{"ksrq", start}, {"jsrq", end.addDays(1)}};
    const ResultSet opening = c.query(
        QStringLiteral("select clmc.clmc,sum(u.sl_r*clbz.cs)-sum(u.sl_c*clbz.cs) from (%1) u "
                       "join clbz on clbz.clgg_bh=u.clgg_bh join clmc on clmc.cl_bh=clbz.cl_bh "
                       "where u.rq<:ksrq and u.djbh<>'7777777' and u.djbh not like 'TP%' "
                       "group by clmc.clmc")
            .arg(lines),
        {{"ksrq", start}});
    Plain plain;
    QHash<QString, Decimal> &balances = plain.balances;
    for (const QVariantList &row : opening.rows)
        balances.insert(row[0].toString(), rentvalues::decimalOf(row[1], 11));
    const ResultSet period = c.query(
        QStringLiteral("select clmc.clmc,clbz.cs,u.sl_r,u.sl_c,u.rq,u.djbh,u.bz,u.gcmc from (%1) u "
                       "join clbz on clbz.clgg_bh=u.clgg_bh join clmc on clmc.cl_bh=clbz.cl_bh "
                       "where u.rq>=:ksrq and u.rq<:jsrq order by u.rq,u.djbh,clmc.clmc")
            .arg(lines),
        params);
    for (const QVariantList &row : period.rows) {
        if (keepsBalance(row[5].toString()))
            continue;
        const Decimal factor = rentvalues::decimalOf(row[1], 7);
        const Decimal in = rentvalues::decimalOf(row[2], 4), out = rentvalues::decimalOf(row[3], 4);
        Decimal &b = balances[row[0].toString()];
        b = (b + in * factor - out * factor).rounded(2);
    }
    plain.lines = opening.rows.size() + period.rows.size();
    return plain;
}

QHash<QString, Decimal> closingOf(DataSet &rows)
{
    QHash<QString, Decimal> out;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        out[rows.fieldByName("_clmc")->asString()] = rows.fieldByName("jc_sl")->asDecimal();
    }
    return out;
}

double run(TestServer::Backend backend)
{
    BenchCompany company(backend, fill);
    TCKcljcmx window(company.data);
    window.show();
    window.WarehouseFilter->setChecked(false);
    window.CheckBox2->setChecked(false);
    window.StartBox->setDate(start);
    window.EndBox->setDate(end);

    Plain plain;
    const double plainSeconds = medianSeconds([&] { plain = plainLedger(company.data.RADO()); });
    const qint64 memory = peakmemory::growthMb([&] { window.Run(); });
    const double timed = medianSeconds([&] { window.Run(); });
    DataSet &shown = window.ListQuery();
    const bool same = closingOf(shown) == plain.balances;
    std::printf("%s: plain way %.1f ms (%lld lines), ledger %.1f ms (%d lines), same balances: "
                "%s, every line shown: %s\n",
                qPrintable(company.name), plainSeconds * 1e3, qint64(plain.lines), timed * 1e3,
                shown.recordCount(), same ? "yes" : "NO",
                shown.recordCount() == plain.lines ? "yes" : "NO");
    std::printf("memory: %lld MB\n", memory);
    return timed / plainSeconds;
}

} // namespace

int main(int argc, char **argv)
{
    return runWindowBench(argc, argv, run);
}
