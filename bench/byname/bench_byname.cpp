// The statement by material name ("结算") over the rent benchmarks' contract of five years of
// daily movements, with freight, loading, bags and a loss charge on a fifth of its bills,
// against sending its movement and fee statements as plain queries and summing their
// figures in a plain loop, in the same run.
//
//   bench_byname          SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio: X" (the statement's best time over the plain queries') and
// "memory: N MB" (the peak resident growth during one calculation); then, with three dated
// price periods per material, "ratio CD: X": the statement that blends the periods into each
// row's price against the plain statement followed by the cutting of its rows in memory by
// the periods read in one plain query.
#include "backendbench.h"
#include "benchcontract.h"
#include "bynamestatement.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "rentcompany.h"
#include "rentvalues.h"
#include "testserver.h"

#include <QHash>
#include <cstdio>

namespace
{

using benchcontract::Days;
using benchcontract::FirstDay;

// Fees on every fifth bill, and a loss charge on every line of every fifth return.
void addFees(RentCompany &company, int ht)
{
    RemoteConnection &c = company.connection();
    for (const char *header : {"fldzz", "sldzz"})
        c.exec(QStringLiteral("update %1 set yf=12.5,scf=3.25,xcf=3.25,cld=4 where ht_bh=:h "
                              "and dj_bh-5*(dj_bh/5)=0")
                   .arg(QLatin1String(header)),
               {{"h", ht}});
    c.exec(QStringLiteral("update htkzb set df=0.5 where ht_bh=:h"), {{"h", ht}});
    const int bend = company.chargeType(QStringLiteral("维修费"), QStringLiteral("弯曲"));
    const ResultSet materials = c.query(QStringLiteral("select distinct cl_bh from zfbz where "
                                                       "ht_bh=:h"),
                                        {{"h", ht}});
    for (const QVariantList &row : materials.rows)
        company.chargePrice(ht, row[0].toInt(), bend, Decimal(2));
    c.exec(QStringLiteral("insert into sldxlclmx (dj_bh,mx_bh,clgg_bh,xlbz_bh,sl,xld) "
                          "select m.dj_bh,m.bh,m.clgg_bh,:t,1,0 from sldmxz m,sldzz z "
                          "where m.dj_bh=z.dj_bh and z.ht_bh=:h and z.dj_bh-5*(z.dj_bh/5)=0"),
           {{"t", bend}, {"h", ht}});
}

// What the statement sends, as plain queries, and the figures summed in a plain loop.
Decimal plainSums(RemoteConnection &c, int ht, const QDate &start, const QDate &end)
{
    using rentvalues::decimalOf;
    Decimal sum;
    const ResultSet lines = c.query(
        QStringLiteral("select m.clgg_bh,m.sl,z.rq from fldmxz m,fldzz z where m.dj_bh=z.dj_bh "
                       "and z.ht_bh=:h and z.rq<=:e union all select m.clgg_bh,m.sl,z.rq from "
                       "sldmxz m,sldzz z where m.dj_bh=z.dj_bh and z.ht_bh=:h and z.rq<=:e"),
        {{"h", ht}, {"e", end}});
    for (const QVariantList &row : lines.rows)
        sum += decimalOf(row[1], 4);
    const SqlParams period{{"h", ht}, {"s", start}, {"e", end}};
    for (const char *header : {"fldzz", "sldzz"}) {
        const ResultSet fees =
            c.query(QStringLiteral("select rq,yf,scf,xcf,cld from %1 where ht_bh=:h and rq "
                                   "between :s and :e")
                        .arg(QLatin1String(header)),
                    period);
        for (const QVariantList &row : fees.rows)
            sum += decimalOf(row[1], 4) + decimalOf(row[2], 4) + decimalOf(row[3], 4) +
                   decimalOf(row[4], 0);
    }
    const ResultSet charges =
        c.query(QStringLiteral("select z.rq,x.xlbz_bh,x.sl from sldxlclmx x,sldzz z where "
                               "x.dj_bh=z.dj_bh and z.ht_bh=:h and z.rq between :s and :e"),
                period);
    for (const QVariantList &row : charges.rows)
        sum += decimalOf(row[2], 4);
    return sum;
}

// Three dated price periods a year apart for every material of the contract.
void addPricePeriods(RentCompany &company, int ht)
{
    RemoteConnection &c = company.connection();
    const ResultSet materials =
        c.query(QStringLiteral("select distinct cl_bh from zfbz where ht_bh=:h"), {{"h", ht}});
    for (const QVariantList &row : materials.rows)
        for (int p = 0; p < 3; ++p)
            company.insert(QStringLiteral("fdzfbz"),
                           {{"ht_bh", ht},
                            {"cl_bh", row[0].toInt()},
                            {"yzlsl", 0},
                            {"ksrq", FirstDay.addDays(365 * p + 400)},
                            {"jsrq", FirstDay.addDays(365 * p + 500)},
                            {"zjjg", QVariant::fromValue(Decimal::fromUnits(300 + 20 * p, 5))}});
}

// The plain statement's rows cut in memory by the periods of one plain query.
Decimal cutInMemory(RemoteConnection &c, const ByNameStatement &plain, int ht)
{
    using rentvalues::dateOf;
    using rentvalues::decimalOf;
    const ResultSet r = c.query(QStringLiteral("select cm.clmc,fz.ksrq,fz.jsrq,fz.zjjg from "
                                               "fdzfbz fz,clmc cm where fz.cl_bh=cm.cl_bh and "
                                               "fz.ht_bh=:h order by fz.ksrq"),
                                {{"h", ht}});
    QHash<QString, QList<tiercut::PricePeriod>> periods;
    for (const QVariantList &row : r.rows)
        periods[row[0].toString()].append({dateOf(row[1]), dateOf(row[2]), decimalOf(row[3], 7)});
    Decimal sum;
    for (const byname::Row &row : plain.rows()) {
        if (!row.ksrq.isValid())
            continue;
        const tiercut::Cut cut = tiercut::cutByPeriods(
            row.ksrq, row.jsrq, row.zjjg.value_or(Decimal()), periods.value(row.fullName));
        for (const tiercut::PriceSegment &s : cut.segments)
            sum += Decimal(s.days()) * s.price;
    }
    return sum;
}

void run(TestServer::Backend backend)
{
    TestServer server(backend);
    auto connection = server.connect();
    RentCompany company(*connection);
    const int ht = benchcontract::fillContract(company);
    addFees(company, ht);
    const QDate start = FirstDay.addDays(Days - 365), end = FirstDay.addDays(Days - 1);

    ByNameStatement statement(*connection);
    statement.SetContract(ht);
    statement.SetStartDate(start);
    statement.SetEndDate(end);
    const qint64 memory = peakmemory::growthMb([&] { statement.Calculate(); });
    const auto [timed, plain] = alternateBest([&] { statement.Calculate(); },
                                              [&] { plainSums(*connection, ht, start, end); });
    std::printf("%s: %lld statement rows\n", qPrintable(TestServer::backendName(backend)),
                qint64(statement.rows().size()));
    std::printf("plain queries: %.1f ms, statement: %.1f ms\n", plain * 1e3, timed * 1e3);
    std::printf("ratio: %.2f\n", timed / plain);
    std::printf("memory: %lld MB\n", memory);

    addPricePeriods(company, ht);
    ByNameStatement blended(*connection, 0, byname::TierPass::Sum);
    blended.SetContract(ht);
    blended.SetStartDate(start);
    blended.SetEndDate(end);
    const auto [tiered, cutPlain] = alternateBest([&] { blended.Calculate(); },
                                                  [&] {
                                                      statement.Calculate();
                                                      cutInMemory(*connection, statement, ht);
                                                  });
    std::printf("plain statement and cutting: %.1f ms, blended statement: %.1f ms\n",
                cutPlain * 1e3, tiered * 1e3);
    std::printf("ratio CD: %.2f\n", tiered / cutPlain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runBackendBench(argc, argv, run);
}
