// The rent engines over a contract with five years of daily movements (about 2,000 bills
// and 20,000 lines) through a real appserver, against reading the same bill lines with one
// plain query in the same run.
//
//   bench_rent            SQLite; PostgreSQL too when QINTRA_TEST_PG is set
//
// Prints per backend "ratio A: X" (the engine's median time over the plain query's),
// "memory: N MB" (the engine's peak resident growth during one calculation), then the
// ratios of the daily accumulation and by-name batch engines E, F and C, of the
// by-specification engines B, G, h and l, and of the monthly netting statements J, K and JJ
// over the same contract and period, and "ratio ledger: X" for the fee ledger.
#include "backendbench.h"
#include "benchcontract.h"
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdb.h"
#include "htzfjs_zfqdc.h"
#include "htzfjs_zfqde.h"
#include "htzfjs_zfqdf.h"
#include "htzfjs_zfqdg.h"
#include "htzfjs_zfqdh.h"
#include "htzfjs_zfqdj.h"
#include "htzfjs_zfqdjj.h"
#include "htzfjs_zfqdk.h"
#include "htzfjs_zfqdl.h"
#include "medianseconds.h"
#include "peakmemory.h"
#include "rentcompany.h"
#include "testserver.h"

#include <QElapsedTimer>
#include <cstdio>
#include <functional>

namespace
{

using benchcontract::Days;
using benchcontract::fillContract;
using benchcontract::FirstDay;

// The monthly netting statements on the same contract, with a price period over the last
// half year of every material for the date-tiered one.
void runNetting(RemoteConnection &connection, int ht, const QDate &start, const QDate &end,
                double plain)
{
    connection.exec(QStringLiteral("insert into fdzfbz (ht_bh,cl_bh,yzlsl,ksrq,jsrq,zjjg) "
                                   "select ht_bh,cl_bh,0,:k,:j,zjjg from zfbz where ht_bh=:h"),
                    {{"h", ht}, {"k", end.addMonths(-6)}, {"j", end}});
    // The arrears summary reads the contract's monthly fee ledger, counted in each ratio.
    const ArrearsLedgerFactory ledger = feeLedgerArrears(0);
    THtzfjs_zfqdJ j(connection, ledger);
    THtzfjs_zfqdK k(connection, ledger);
    THtzfjs_zfqdJJ jj(connection, ledger);
    const std::pair<const char *, NettingStatement *> engines[] = {
        {"J", &j}, {"K", &k}, {"JJ", &jj}};
    for (const auto &[name, engine] : engines) {
        engine->SetContract(ht);
        engine->SetStartDate(start);
        engine->SetEndDate(end);
        const double timed = medianSeconds([&] { engine->Calculate(); });
        std::printf("engine %s: %.1f ms, %lld rows\n", name, timed * 1e3,
                    qint64(engine->rows().size()));
        std::printf("ratio %s: %.2f\n", name, timed / plain);
    }
}

void run(TestServer::Backend backend)
{
    TestServer server(backend);
    auto connection = server.connect();
    RentCompany company(*connection);
    const int ht = fillContract(company);
    const QDate start = FirstDay.addDays(Days - 365), end = FirstDay.addDays(Days - 1);

    const QString plainSql = QStringLiteral(
        "select m.clgg_bh,m.sl,z.rq from fldmxz m,fldzz z where m.dj_bh=z.dj_bh and "
        "z.ht_bh=:h and z.rq<=:e union all select m.clgg_bh,m.sl,z.rq from sldmxz m,sldzz z "
        "where m.dj_bh=z.dj_bh and z.ht_bh=:h and z.rq<=:e");
    qint64 lines = 0;
    const double plain = medianSeconds([&] {
        lines = connection->query(plainSql, {{"h", ht}, {"e", end}}).rows.size();
    });

    THtzfjs_zfqdA engine(*connection);
    engine.SetContract(ht);
    engine.SetStartDate(start);
    engine.SetEndDate(end);
    const qint64 memory = peakmemory::growthMb([&] { engine.Calculate(); });
    const double timed = medianSeconds([&] { engine.Calculate(); });

    std::printf("%s: %lld bill lines, %lld statement rows\n",
                qPrintable(TestServer::backendName(backend)), lines, qint64(engine.rows().size()));
    std::printf("plain query: %.1f ms, engine A: %.1f ms\n", plain * 1e3, timed * 1e3);
    std::printf("ratio A: %.2f\n", timed / plain);
    std::printf("memory: %lld MB\n", memory);

    THtzfjs_zfqdE e(*connection);
    THtzfjs_zfqdF f(*connection);
    THtzfjs_zfqdC c(*connection);
    // The by-specification engines over the same period, minimums of 10 days where they
    // take one.
    connection->exec(QStringLiteral("update htkzb set zlztts=10 where ht_bh=:h"), {{"h", ht}});
    THtzfjs_zfqdB batches(*connection);
    THtzfjs_zfqdG pairing(*connection);
    pairing.SetMinLeaseDays(10);
    THtzfjs_zfqdh settlement(*connection);
    THtzfjs_zfqdl minimum(*connection);
    const std::pair<const char *, StatementEngine *> others[] = {
        {"E", &e},       {"F", &f},          {"C", &c},      {"B", &batches},
        {"G", &pairing}, {"h", &settlement}, {"l", &minimum}};
    for (const auto &[name, other] : others) {
        other->SetContract(ht);
        other->SetStartDate(start);
        other->SetEndDate(end);
        const double seconds = medianSeconds([&] { other->Calculate(); });
        std::printf("engine %s: %.1f ms\n", name, seconds * 1e3);
        std::printf("ratio %s: %.2f\n", name, seconds / plain);
    }

    // The fee ledger as the final settlement drives it: the whole life of the contract up to
    // the end, split by month, with the per-material totals.
    THtzfjs ledger(*connection, 0);
    const double ledgerTimed = medianSeconds([&] {
        ledger.LoadContract(ht);
        ledger.SetDetailOptions(true, false);
        ledger.SetMaterialTotals(true);
        ledger.SetPeriod(start, end);
        ledger.Calculate();
    });
    std::printf("fee ledger: %.1f ms\n", ledgerTimed * 1e3);
    std::printf("ratio ledger: %.2f\n", ledgerTimed / plain);
    runNetting(*connection, ht, start, end, plain);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    return runBackendBench(argc, argv, run);
}
