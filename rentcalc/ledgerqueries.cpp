/*
 * Builds the SQL text of the fee ledger's reads and turns the result rows into exact Decimal sums.
 * Each query sums raw piece counts on the server per factor, price and day. The program then
 * multiplies them as Decimal and adds them per material or per calendar month. movementTables,
 * lossSql and feeHeaders pick lease-out or sublease tables, so every public reader takes
 * `sublease` and otherwise runs the same way. The period queries of charges all bind one parameter
 * map from periodParams, whose prefixes a to d match the prefixes each query passes to inPeriod.
 */
#include "ledgerqueries.h"

#include "remoteconnection.h"
#include "rentvalues.h"

#include <QHash>
#include <algorithm>
#include <functional>

using namespace rentvalues;

namespace ledgerqueries
{

namespace
{

// The bill tables of a contract's movements, by the side of the contract.
struct MovementTables {
    // Header tables hold a bill's day and contract. Line tables hold its material lines, joined to
    // the header by dj_bh in the queries below.
    const char *outHeader;
    const char *outLines;
    const char *backHeader;
    const char *backLines;
};

MovementTables movementTables(bool sublease)
{
    // Both sides return the same four roles, so the queries using them need no branching of their
    // own.
    return sublease ? MovementTables{"zrdzz", "zrdmxz", "zrghdzz", "zrghdmxz"}
                    : MovementTables{"fldzz", "fldmxz", "sldzz", "sldmxz"};
}

// The name and price of every material priced on the contract: of older duplicate rows the
// first counts. In the server's order of names, which the ledger's lists follow.
const QString contractPricesSql = QStringLiteral(
    "select zfbz.cl_bh,clmc.clmc,zfbz.zjjg from zfbz,clmc where zfbz.ht_bh=:_ht_bh and "
    "clmc.cl_bh=zfbz.cl_bh and zfbz.bh in "
    "(select min(bh) from zfbz where ht_bh=:_ht_bh group by cl_bh) order by clmc.clmc");

// The lines summed per material, factor, day and kind. Names and prices are joined in the
// program: a server without statistics on freshly written bills may otherwise sum the lines
// again for every material.
QString movementSql(bool sublease)
{
    const MovementTables t = movementTables(sublease);
    // The arguments fill %1 to %4 as out header, out lines, back lines, back header. Out lines put
    // their pieces in fl with djlx 1, and back lines put theirs in sl with djlx 2. Because djlx is
    // grouped, each result row has one of the two at 0.
    return QStringLiteral(
               "select clbz.cl_bh,clbz.cs,lines.rq,lines.djlx,sum(coalesce(lines.fl,0)) as fl,"
               "sum(coalesce(lines.sl,0)) as sl from (\n"
               " select m.clgg_bh,0 as fl,m.sl as sl,z.rq,z.djlx from %3 m,\n"
               " (select 2 as djlx,rq,dj_bh from %4 where ht_bh=:sl_ht_bh) z "
               "where m.dj_bh=z.dj_bh\n"
               " union all\n"
               " select m.clgg_bh,m.sl as fl,0 as sl,z.rq,z.djlx from %2 m,\n"
               " (select 1 as djlx,rq,dj_bh from %1 where ht_bh=:fl_ht_bh) z "
               "where z.dj_bh=m.dj_bh\n"
               ") lines,clbz where clbz.clgg_bh=lines.clgg_bh\n"
               "group by clbz.cl_bh,clbz.cs,lines.rq,lines.djlx")
        .arg(QLatin1String(t.outHeader), QLatin1String(t.outLines), QLatin1String(t.backLines),
             QLatin1String(t.backHeader));
}

YearMonth monthOf(const QDate &d)
{
    return {d.year(), d.month()};
}

// A bill header's rows of the contract in the period, under a parameter prefix.
QString inPeriod(const char *header, const char *prefix)
{
    // For example, inPeriod("z", "a") gives z.ht_bh=:aht_bh and z.rq between :akssj and :ajssj.
    // Distinct prefixes let each union branch bind its own named parameters.
    return QStringLiteral("%1.ht_bh=:%2ht_bh and %1.rq between :%2kssj and :%2jssj")
        .arg(QLatin1String(header), QLatin1String(prefix));
}

SqlParams periodParams(int ht_bh, const QDate &start, const QDate &end)
{
    // One map serves every query of charges. cht_bh is for lossSql, and each prefix a to d gets
    // the same contract, period start and period end.
    SqlParams p{{QStringLiteral("cht_bh"), ht_bh}};
    for (const char *prefix : {"a", "b", "c", "d"}) {
        const QString x = QString::fromLatin1(prefix);
        p.insert(x + QStringLiteral("ht_bh"), ht_bh);
        p.insert(x + QStringLiteral("kssj"), start);
        p.insert(x + QStringLiteral("jssj"), end);
    }
    return p;
}

// Loss and repair lines of a bill kind: pieces `sl` (negated when `negative`), day and ids.
QString lossLines(const char *lines, const char *header, const char *prefix, bool negative)
{
    // %3 is either the stored quantity or its negation, with a missing quantity read as 0. %4
    // limits the header to the contract and period.
    return QStringLiteral(" select %1.clgg_bh,%1.xlbz_bh,%3 as sl,%2.rq from %1,%2 where "
                          "%2.dj_bh=%1.dj_bh and %4")
        .arg(QLatin1String(lines), QLatin1String(header),
             negative ? QStringLiteral("(0-coalesce(%1.sl,0))").arg(QLatin1String(lines))
                      : QStringLiteral("%1.sl").arg(QLatin1String(lines)),
             inPeriod(header, prefix));
}

QString lossSql(bool sublease)
{
    // Sublease adds the lines of zrdzz bills (prefix a) and subtracts those of zrghdzz bills
    // (prefix b). Lease-out adds the lines of both zcdzz and sldzz bills as they stand.
    const QString bills = sublease
                              ? lossLines("zrdxlclmx", "zrdzz", "a", false) + "\n union all\n" +
                                    lossLines("zrghdxlclmx", "zrghdzz", "b", true)
                              : lossLines("zcdxlclmx", "zcdzz", "a", false) + "\n union all\n" +
                                    lossLines("sldxlclmx", "sldzz", "b", false);
    // Each line is matched to zxpcbz rows of the contract (cht_bh) through xlbz, by type and
    // material. Lines are summed per day, category zflb_bh and price xljg, and charges multiplies
    // sl by xljg.
    return QStringLiteral("select xlclmx.rq,zflb.zflb_bh,zxpcbz.xljg,sum(xlclmx.sl) as sl\n"
                          " from zxpcbz,xlbz,clbz,clmc,zflx,zflb,(\n%1\n ) xlclmx\n"
                          " where zxpcbz.xl_bh=xlbz.bh and zxpcbz.ht_bh=:cht_bh\n"
                          " and xlclmx.xlbz_bh=xlbz.lx_bh and xlclmx.clgg_bh=clbz.clgg_bh and "
                          "clbz.cl_bh=clmc.cl_bh\n"
                          " and clmc.cl_bh=xlbz.cl_bh and xlbz.lx_bh=zflx.bh and "
                          "zflx.zflb_bh=zflb.zflb_bh\n"
                          " group by xlclmx.rq,zflb.zflb_bh,zxpcbz.xljg")
        .arg(bills);
}

// The headers whose bags and carriage fees count: lease-out every customer bill, sublease
// the bills of material taken in and sent back (their fees all positive).
QList<std::pair<const char *, const char *>> feeHeaders(bool sublease)
{
    // Prefixes must differ within a list, since feesSql gives each header its own inPeriod
    // parameters. Lease-out uses all four prefixes that periodParams fills.
    if (sublease)
        return {{"zrghdzz", "a"}, {"zrdzz", "b"}};
    return {{"sldzz", "a"}, {"fldzz", "b"}, {"zcdzz", "c"}, {"zcthdzz", "d"}};
}

QString feesSql(bool sublease)
{
    // There is one union branch per header, each turning missing fees into 0 before the outer sum.
    QStringList bills;
    for (const auto &[header, prefix] : feeHeaders(sublease))
        bills << QStringLiteral(" select rq,coalesce(cld,0) as cld,coalesce(scf,0) as scf,"
                                "coalesce(yf,0) as yf,coalesce(xcf,0) as xcf from %1 where %2")
                     .arg(QLatin1String(header), inPeriod(header, prefix));
    // The result columns rq, cld, scf, yf, xcf are read by position in charges.
    return QStringLiteral("select rq,sum(cld) as cld,sum(scf) as scf,sum(yf) as yf,"
                          "sum(xcf) as xcf from (\n%1\n) dj group by rq")
        .arg(bills.join(QStringLiteral("\n union all\n")));
}

// gmrkd lines enter negated, csd lines positive, and tpd lines with js as quantity and tpjg as
// price. Grouping by factor and price lets charges form sl times cs times dj exactly.
const QString tradeSql =
    QStringLiteral(
        "select gm.rq,clbz.cs,gm.dj,sum(gm.sl) as sl from (\n"
        " select m.clgg_bh,(0-m.sl) as sl,m.dj,z.rq from gmrkdmxz m,gmrkd z where "
        "z.dj_bh=m.dj_bh and %1\n"
        " union all\n"
        " select m.clgg_bh,m.sl,m.dj,z.rq from csdmxz m,csdzz z where z.dj_bh=m.dj_bh and %2\n"
        " union all\n"
        " select m.clgg_bh,m.js as sl,m.tpjg as dj,z.rq from tpdmxz m,tpdzz z where "
        "z.dj_bh=m.dj_bh and %3\n"
        ") gm,clbz where clbz.clgg_bh=gm.clgg_bh group by gm.rq,clbz.cs,gm.dj")
        .arg(inPeriod("z", "a"), inPeriod("z", "b"), inPeriod("z", "c"));

// These fees are already money; they are summed per day and added to trade by charges with no
// factor.
const QString writeOffSql =
    QStringLiteral("select z.rq,sum(m.fy) as fy from clzsglFlb m,clzsgl z where "
                   "m.dj_bh=z.dj_bh and %1 group by z.rq")
        .arg(inPeriod("z", "d"));

// Prefix a is shared with the first branch of other queries, which is harmless because
// periodParams binds every prefix to the same values.
const QString suspensionSql =
    QStringLiteral("select z.rq,sum(m.ptfy) as fy from ptdmxz m,ptdzz z where "
                   "m.dj_bh=z.dj_bh and %1 group by z.rq")
        .arg(inPeriod("z", "a"));

QString storageSql(const char *header, const char *lines)
{
    // The price zjjg is the contract's first zfbz row of the material by bh, and exists drops
    // materials with no price row. Bills count up to jssj with no start bound. The order keeps one
    // material's rows adjacent and by day, which storageRows relies on to merge.
    return QStringLiteral(
               "select clmc.cl_bh,clmc.clmc,z.rq,clbz.cs,sum(m.sl) as sl,\n"
               "(select zjjg from zfbz where zfbz.cl_bh=clmc.cl_bh and ht_bh=:aht_bh "
               "order by bh limit 1) as zjjg\n"
               "from %2 m,(select dj_bh,rq from %1 where ht_bh=:bht_bh and rq<=:jssj) z,"
               "clbz,clmc\n"
               "where z.dj_bh=m.dj_bh and clbz.clgg_bh=m.clgg_bh and clmc.cl_bh=clbz.cl_bh\n"
               "and exists (select 1 from zfbz where zfbz.cl_bh=clmc.cl_bh and ht_bh=:cht_bh)\n"
               "group by clmc.clmc,clmc.cl_bh,z.rq,clbz.cs\n"
               "order by clmc.clmc desc,clmc.cl_bh,z.rq,clbz.cs")
        .arg(QLatin1String(header), QLatin1String(lines));
}

// Rows of one material and day (after `dated` moved the day) are summed into one.
QList<StorageRow> storageRows(RemoteConnection &connection, const QString &sql, int ht_bh,
                              const QDate &end, const std::function<QDate(QDate)> &dated)
{
    // aht_bh, bht_bh and cht_bh all carry the contract, one for each place storageSql names it.
    const ResultSet r = connection.query(sql, {{QStringLiteral("aht_bh"), ht_bh},
                                               {QStringLiteral("bht_bh"), ht_bh},
                                               {QStringLiteral("cht_bh"), ht_bh},
                                               {QStringLiteral("jssj"), end}});
    QList<StorageRow> rows;
    for (const QVariantList &cells : r.rows) {
        // The quantity is factor times summed pieces, taken exactly here, and the day passes
        // through `dated` first.
        StorageRow row{intOf(cells[0]), textOf(cells[1]), dated(dateOf(cells[2])),
                       decimalOf(cells[3], 7) * decimalOf(cells[4], 4), decimalOf(cells[5], 7)};
        // Only the previous row is compared. The query keeps one material's rows adjacent and by
        // day, and both `dated` functions used below keep days in order, so equal days meet. Rows
        // of different factors on one day are merged here.
        if (!rows.isEmpty() && rows.last().cl_bh == row.cl_bh && rows.last().rq == row.rq)
            rows.last().sl += row.sl;
        else
            rows.append(row);
    }
    return rows;
}

} // namespace

QList<Movement> movements(RemoteConnection &connection, int ht_bh, bool sublease)
{
    // Names equal as the server compares them share a rank: their rows are one material.
    struct Priced {
        QString clmc;
        Decimal zjjg;
        qsizetype rank;
    };
    QHash<int, Priced> prices;
    // Names share a rank only when their collatedKey is equal and they arrive next to each other
    // in the server's name order.
    QString lastKey;
    qsizetype rank = -1;
    for (const QVariantList &cells :
         connection.query(contractPricesSql, {{QStringLiteral("_ht_bh"), ht_bh}}).rows) {
        const QString clmc = textOf(cells[1]);
        const QString key = collatedKey(clmc);
        // The first row always opens rank 0, whatever its key.
        if (rank < 0 || key != lastKey)
            ++rank;
        lastKey = key;
        // Keyed by cl_bh; the query yields one row per cl_bh, taken from its lowest bh.
        prices.insert(intOf(cells[0]), {clmc, decimalOf(cells[2], 7), rank});
    }
    const ResultSet r =
        connection.query(movementSql(sublease), {{QStringLiteral("sl_ht_bh"), ht_bh},
                                                 {QStringLiteral("fl_ht_bh"), ht_bh}});
    struct Keyed {
        qsizetype rank;
        Movement row;
    };
    QList<Keyed> keyed;
    keyed.reserve(r.rows.size());
    for (const QVariantList &cells : r.rows) {
        // Movements of a material with no price row on the contract are dropped.
        const auto price = prices.constFind(intOf(cells[0]));
        if (price == prices.cend())
            continue;
        const Decimal cs = decimalOf(cells[1], 7);
        // fl and sl become factor times pieces, so rows of different factors can be added together
        // below.
        Movement row{price->clmc,
                     dateOf(cells[2]),
                     price->zjjg,
                     intOf(cells[3]),
                     cs * decimalOf(cells[4], 4),
                     cs * decimalOf(cells[5], 4)};
        keyed.append({price->rank, row});
    }
    // By name in the server's order (pinyin), day, kind and price; rows of one such key are
    // one movement.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // Sorting by rank rather than by name keeps the server's collation. Stable sorting keeps
        // the movement query's order among equal keys, so the name kept below does not depend on
        // the sort.
        return std::tie(a.rank, a.row.rq, a.row.djlx, a.row.zjjg) <
               std::tie(b.rank, b.row.rq, b.row.djlx, b.row.zjjg);
    });
    QList<Movement> rows;
    rows.reserve(keyed.size());
    // Neighbours with equal rank, day, kind and price, which the sort has made adjacent, become
    // one movement.
    for (qsizetype i = 0; i < keyed.size(); ++i) {
        Movement row = keyed[i].row;
        const bool sameName = i > 0 && keyed[i - 1].rank == keyed[i].rank;
        if (sameName && rows.last().rq == row.rq && rows.last().djlx == row.djlx &&
            rows.last().zjjg == row.zjjg) {
            rows.last().fl += row.fl;
            rows.last().sl += row.sl;
            continue;
        }
        // A row of the same rank with another day, kind or price takes the name already written.
        // So every row of a rank shows the spelling of its first sorted row, even when two cl_bh
        // spell the name differently.
        if (sameName)
            row.clmc = rows.last().clmc;
        rows.append(row);
    }
    return rows;
}

QDate firstBill(RemoteConnection &connection, int ht_bh, bool sublease, bool comingBack)
{
    // comingBack picks the back header of the contract's side, otherwise the out header.
    const MovementTables t = movementTables(sublease);
    const ResultSet r =
        connection.query(QStringLiteral("select min(rq) as rq from %1 where ht_bh=:Fhtbh")
                             .arg(QLatin1String(comingBack ? t.backHeader : t.outHeader)),
                         {{QStringLiteral("Fhtbh"), ht_bh}});
    // No rows gives an invalid date.
    return r.rows.isEmpty() ? QDate() : dateOf(r.rows[0][0]);
}

Charges charges(RemoteConnection &connection, int ht_bh, bool sublease, const QDate &start,
                const QDate &end)
{
    // Every query below binds this same map and uses only its own subset of names.
    const SqlParams params = periodParams(ht_bh, start, end);
    Charges c;
    // Loss is summed per month and category as pieces times price. For example, 3 pieces at 12.5
    // add 37.5 to that month's category.
    for (const QVariantList &cells : connection.query(lossSql(sublease), params).rows)
        c.loss[{monthOf(dateOf(cells[0])), intOf(cells[1])}] +=
            decimalOf(cells[3], 4) * decimalOf(cells[2], 7);
    for (const QVariantList &cells : connection.query(feesSql(sublease), params).rows) {
        const YearMonth m = monthOf(dateOf(cells[0]));
        // Columns follow feesSql: cld goes to bags, scf to loading, yf to freight and xcf to
        // unloading.
        c.bags[m] += decimalOf(cells[1], 0);
        c.loading[m] += decimalOf(cells[2], 4);
        c.freight[m] += decimalOf(cells[3], 4);
        c.unloading[m] += decimalOf(cells[4], 4);
    }
    // Trade per month is quantity times factor times price, so a gmrkd row, negated in tradeSql,
    // lowers it.
    for (const QVariantList &cells : connection.query(tradeSql, params).rows)
        c.trade[monthOf(dateOf(cells[0]))] +=
            decimalOf(cells[3], 4) * decimalOf(cells[1], 7) * decimalOf(cells[2], 7);
    // Write-off fees join the same trade map as plain money.
    for (const QVariantList &cells : connection.query(writeOffSql, params).rows)
        c.trade[monthOf(dateOf(cells[0]))] += decimalOf(cells[1], 4);
    for (const QVariantList &cells : connection.query(suspensionSql, params).rows)
        c.suspension[monthOf(dateOf(cells[0]))] += decimalOf(cells[1], 4);
    return c;
}

QList<StorageRow> storageReturns(RemoteConnection &connection, int ht_bh, const QDate &end)
{
    // Returns keep their bill day.
    return storageRows(connection, storageSql("zcthdzz", "zcthdmxz"), ht_bh, end,
                       [](QDate d) { return d; });
}

QList<StorageRow> storageBatches(RemoteConnection &connection, int ht_bh, const QDate &start,
                                 const QDate &end, int shift)
{
    // Each batch is dated `shift` days after its bill, never before start. For example, with shift
    // 1, bills on days start - 5 and start - 2 both become start and merge into one row.
    return storageRows(connection, storageSql("zcdzz", "zcdmxz"), ht_bh, end,
                       [&start, shift](QDate d) { return std::max(d.addDays(shift), start); });
}

} // namespace ledgerqueries
