/*
 * Builds the asset ledgers and the business summary as cross tables, with a row per contract and a
 * column per material name. linesOf unions a ledger's out and in bill lines into signed rows, and
 * netStatement sums them per contract, material and factor. nets folds those rows into one Net per
 * contract and material. build and buildBusinessSummary first add the contract rows, then add the
 * nets into cells named the way headingsOf names the columns. figuresRead and
 * businessSummaryFiguresRead reuse the same statement text, without dates.
 */
#include "assetledgerqueries.h"

#include "billfigures.h"
#include "gbk.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "reportrows.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace
{

using reportrows::FactorScale;
using reportrows::PiecesScale;

// The contract's texts as the ledgers size them, in GBK bytes, and their columns' widths:
// narrow enough that the printout leaves the figures room.
struct ContractText {
    const char *column;
    const char *caption;
    // The longest text kept, counted in GBK bytes; 80 bytes keep at most 40 Chinese characters.
    int bytes;
    int width;
};
const ContractText contractTexts[] = {{"htbh", "合同编号", 20, 70},
                                      {"dwmc", "单位名称", 80, 110},
                                      {"gcmc", "工程名称", 80, 110},
                                      {"lxr", "联系人", 30, 50}};

// The lines of `sides` joined, each as (ht_bh, clgg_bh, fl, sl), dated within the period
// where `start` is valid.
QString linesOf(const QList<assetledgers::Side> &sides, QDate start, QDate end, SqlParams &params)
{
    // Each side numbers its own parameters (k1ssj/js1sj, then k2ssj/js2sj), so the union binds no
    // name twice. The end binds the next day, so the whole end day counts.
    QStringList members;
    for (int i = 0; i < sides.size(); ++i) {
        const assetledgers::Side &side = sides.at(i);
        const QString n = QString::number(i + 1);
        QString dates;
        // With an invalid start, no date condition or parameter is added and end is ignored, so
        // every line since the beginning counts.
        if (start.isValid()) {
            dates = QStringLiteral(" and z.rq>=:k%1ssj and z.rq<:js%1sj").arg(n);
            params.insert(QStringLiteral("k") + n + QStringLiteral("ssj"), start);
            params.insert(QStringLiteral("js") + n + QStringLiteral("sj"), end.addDays(1));
        }
        // An out side puts its pieces in fl and 0 in sl, and an in side does the reverse, so
        // sum(fl)-sum(sl) over the union is out less in.
        members << QStringLiteral("select z.ht_bh,d.clgg_bh,%1 as fl,%2 as sl from %3 d,%4 z "
                                  "where z.dj_bh=d.dj_bh%5")
                       .arg(side.out ? QStringLiteral("d.sl") : QStringLiteral("0"),
                            side.out ? QStringLiteral("0") : QStringLiteral("d.sl"),
                            QLatin1String(side.lines), QLatin1String(side.header), dates);
    }
    return members.join(QStringLiteral(" union all "));
}

QList<assetledgers::Side> sidesOf(const AssetLedger &ledger)
{
    // The out side comes first, so it takes k1ssj and js1sj.
    return {{ledger.outLines, ledger.outHeader, true}, {ledger.inLines, ledger.inHeader, false}};
}

// The contracts of a ledger's nets: not finally settled.
const QString notSettled = QStringLiteral("htkzb.zjs<>1");
// Every open contract of the business summary, either kind of net.
const QString openContracts = QStringLiteral("((htkzb.zjs<>1) or (htkzb.zjs is null))");

// The business summary's two nets: the issue, whose net of 0 shows, and the storage.
struct SummaryBand {
    QList<assetledgers::Side> sides;
    const char *prefix;
    bool zeroKept;
};
// A band's prefix plus a column's position names its cells; the third stored material, for
// example, is FFzc_clmc_2.
const SummaryBand summaryBands[] = {
    {{{"fldmxz", "fldzz", true}, {"sldmxz", "sldzz", false}}, "FFsl_clmc_", true},
    {{{"zcdmxz", "zcdzz", true}, {"zcthdmxz", "zcthdzz", false}}, "FFzc_clmc_", false}};

// A contract's row: its texts cut to their sizes.
void addContractRow(CrossTab &table, const QString &key, const ResultSet &rows, int r)
{
    for (const ContractText &t : contractTexts)
        table.setText({}, key, QLatin1String(t.column),
                      gbk::truncateToBytes(
                          rentvalues::textOf(rows.value(r, QLatin1String(t.column))), t.bytes));
}

} // namespace

const QList<AssetLedger> &assetLedgers()
{
    // Built once on first call. Only the transfer ledger takes its columns from both sides and has
    // no site columns.
    static const QList<AssetLedger> ledgers = {
        {"TCKHzbCZMXZ",
         "租出在外资产分户帐",
         "fldmxz",
         "fldzz",
         "sldmxz",
         "sldzz",
         {"fldmxz"},
         true,
         "对不起，你输入的合同编号在指定时间内，没有在租材料！"},
        {"TCKHzbZRMXZ",
         "转租资产分户帐",
         "zrghdmxz",
         "zrghdzz",
         "zrdmxz",
         "zrdzz",
         {"zrdmxz", "zrghdmxz"},
         false,
         "对不起，你输入的合同编号在指定时间内，没有租入材料！"},
        {"TCKHzbZCMXZ",
         "暂存资产分户帐",
         "zcdmxz",
         "zcdzz",
         "zcthdmxz",
         "zcthdzz",
         {"zcdmxz"},
         true,
         "对不起，你输入的合同编号在指定时间内，没有暂存材料！"},
    };
    return ledgers;
}

namespace assetledgers
{

QList<Material> materials(RemoteConnection &rado, const QList<const char *> &lineTables)
{
    // Each table adds an exists test, joined by or, so a name qualifies when any of its
    // specifications has a line in any listed table.
    QStringList exists;
    for (const char *t : lineTables)
        exists << QStringLiteral("exists (select 1 from %1 m where m.clgg_bh=clbz.clgg_bh)")
                      .arg(QLatin1String(t));
    // Grouping by name and key lists each name once, in key order.
    const ResultSet rows =
        rado.query(QStringLiteral("select clmc.clmc,clmc.cl_bh from clbz,clmc where (%1) "
                                  "and clmc.cl_bh=clbz.cl_bh group by clmc.clmc,clmc.cl_bh "
                                  "order by clmc.cl_bh")
                       .arg(exists.join(QStringLiteral(" or "))));
    QList<Material> out;
    for (int r = 0; r < rows.rows.size(); ++r)
        out.append(
            {rentvalues::decimalOf(rows.value(r, QStringLiteral("cl_bh")), 0).toInt64Truncated(),
             rentvalues::textOf(rows.value(r, QStringLiteral("clmc"))).trimmed()});
    return out;
}

BoundStatement netStatement(const QList<Side> &sides, const QString &contracts, QDate start,
                            QDate end)
{
    SqlParams params;
    const QString lines = linesOf(sides, start, end, params);
    // The net is also grouped by factor (clbz.cs), so one contract and material can give several
    // rows. nets relies on the order by to find those rows next to each other.
    return {QStringLiteral("select dj.ht_bh,clbz.cl_bh,clbz.cs,sum(dj.fl)-sum(dj.sl) as sl "
                           "from (%1) dj,clbz,htkzb "
                           "where dj.clgg_bh=clbz.clgg_bh and dj.ht_bh=htkzb.ht_bh and %2 "
                           "group by dj.ht_bh,clbz.cl_bh,clbz.cs "
                           "order by dj.ht_bh,clbz.cl_bh,clbz.cs")
                .arg(lines, contracts),
            params};
}

QList<Net> nets(const ResultSet &rows)
{
    QList<Net> out;
    Decimal pieces;
    // close finishes the current Net's zeroPieces from its summed pieces. It runs before a new Net
    // starts and after the last row.
    const auto close = [&] {
        if (!out.isEmpty())
            out.last().zeroPieces = pieces.isZero();
    };
    for (const QVariantList &row : rows.rows) {
        const qint64 contract = rentvalues::decimalOf(row[0], 0).toInt64Truncated();
        const qint64 material = rentvalues::decimalOf(row[1], 0).toInt64Truncated();
        // A change of contract or material starts a new Net. Rows (7, 3, factor 2, 5 pieces) and
        // (7, 3, factor 1, −5 pieces) give one Net with quantity 2×5 + 1×(−5) = 5 and zeroPieces
        // true.
        if (out.isEmpty() || out.last().contract != contract || out.last().material != material) {
            close();
            out.append({contract, material, {}, false});
            pieces = {};
        }
        // Column 3 holds the net pieces and column 2 the factor.
        const Decimal net = rentvalues::decimalOf(row[3], PiecesScale);
        pieces += net;
        out.last().quantity += net * rentvalues::decimalOf(row[2], FactorScale);
    }
    close();
    return out;
}

BoundStatement contractStatement(const AssetLedger &ledger, QDate start, QDate end)
{
    SqlParams params;
    const QString lines = linesOf(sidesOf(ledger), start, end, params);
    // A contract qualifies when any one specification nets to nonzero pieces in the period. zjs<>1
    // also leaves out a contract whose zjs is null, since a comparison with null is not true.
    return {QStringLiteral("select htkzb.ht_bh,htkzb.htbh,khda.khqc as dwmc,htkzb.gcmc,htkzb.lxr "
                           "from htkzb,khda,(select distinct x.ht_bh from "
                           "(select dj.ht_bh from (%1) dj group by dj.ht_bh,dj.clgg_bh "
                           "having (sum(dj.fl)-sum(dj.sl))<>0) x) ht "
                           "where ht.ht_bh=htkzb.ht_bh and htkzb.khdabh=khda.kh_bh and "
                           "htkzb.zjs<>1 order by htkzb.ht_bh")
                .arg(lines),
            params};
}

QStringList figuresRead(const AssetLedger &ledger)
{
    // The statements are built without dates for their text only; no query runs.
    return billfigures::tablesReadBy(contractStatement(ledger, {}, {}).sql + u' ' +
                                     netStatement(sidesOf(ledger), notSettled, {}, {}).sql);
}

QStringList businessSummaryFiguresRead()
{
    QStringList statements;
    for (const SummaryBand &band : summaryBands)
        statements << netStatement(band.sides, openContracts, {}, {}).sql;
    return billfigures::tablesReadBy(statements.join(u' '));
}

bool build(RemoteConnection &rado, const AssetLedger &ledger, const QList<Material> &materials,
           QDate start, QDate end, CrossTab &table)
{
    const BoundStatement contractRows = contractStatement(ledger, start, end);
    const ResultSet contracts = rado.query(contractRows.sql, contractRows.params);
    // With no qualifying contract, the table is left untouched and no net query runs.
    if (contracts.rows.isEmpty())
        return false;
    // Rows in contract-number order compared as text; the id keeps two equal numbers apart.
    QHash<qint64, QString> keys;
    for (int r = 0; r < contracts.rows.size(); ++r) {
        const qint64 id = rentvalues::decimalOf(contracts.rows[r][0], 0).toInt64Truncated();
        // Contract number "A1" with id 12 gives "A1", a character 1, then "12", so two contracts
        // numbered "A1" still get two rows.
        const QString key = rentvalues::textOf(contracts.value(r, QStringLiteral("htbh"))) +
                            QChar(1) + QString::number(id);
        keys.insert(id, key);
        addContractRow(table, key, contracts, r);
        // Every material column gets a default Decimal in the row before any net is added.
        for (const Material &m : materials)
            table.add({}, key, QStringLiteral("FFclmc_") + QString::number(m.key), Decimal());
    }
    // A value whose contract has no row, or whose material has no column, is left out.
    const BoundStatement netRows = netStatement(sidesOf(ledger), notSettled, start, end);
    for (const Net &net : nets(rado.query(netRows.sql, netRows.params))) {
        const auto key = keys.constFind(net.contract);
        // A net whose pieces cancel is skipped even if its quantity is not zero, and so is a net
        // of a contract without a row.
        if (net.zeroPieces || key == keys.cend())
            continue;
        // The name FFclmc_ plus the material key matches headingsOf with byKey true.
        table.add({}, *key, QStringLiteral("FFclmc_") + QString::number(net.material),
                  net.quantity);
    }
    return true;
}

void buildBusinessSummary(RemoteConnection &rado, const QList<Material> &rented,
                          const QList<Material> &stored, CrossTab &table)
{
    // A contract qualifies when zjs is null or not 1 and it has a row in any of the four
    // bill-header tables; dates play no part.
    const ResultSet contracts = rado.query(
        QStringLiteral("select htkzb.ht_bh,htkzb.htbh,khda.khqc as dwmc,htkzb.gcmc,htkzb.lxr "
                       "from htkzb,khda where htkzb.khdabh=khda.kh_bh and %1 and ("
                       "exists (select 1 from zcdzz where zcdzz.ht_bh=htkzb.ht_bh) or "
                       "exists (select 1 from sldzz where sldzz.ht_bh=htkzb.ht_bh) or "
                       "exists (select 1 from zcthdzz where zcthdzz.ht_bh=htkzb.ht_bh) or "
                       "exists (select 1 from fldzz where fldzz.ht_bh=htkzb.ht_bh)) "
                       "order by htkzb.ht_bh")
            .arg(openContracts));
    // Rows in contract id order.
    const auto keyOf = [](qint64 id) { return QStringLiteral("%1").arg(id, 19, 10, QChar(u'0')); };
    // keyOf pads ids to 19 digits, so text order follows number order for non-negative ids: 42
    // becomes 0000000000000000042 and sorts before the key of 100.
    QSet<qint64> shown;
    for (int r = 0; r < contracts.rows.size(); ++r) {
        const qint64 id = rentvalues::decimalOf(contracts.rows[r][0], 0).toInt64Truncated();
        shown.insert(id);
        addContractRow(table, keyOf(id), contracts, r);
    }
    if (shown.isEmpty())
        return;
    // The net issue keeps a net of 0; the net storage only those that are not.
    const QList<Material> *columnsOfBand[] = {&rented, &stored};
    for (int b = 0; b < int(std::size(summaryBands)); ++b) {
        const SummaryBand &band = summaryBands[b];
        const QList<Material> &columns = *columnsOfBand[b];
        const BoundStatement netRows = netStatement(band.sides, openContracts, {}, {});
        for (const Net &net : nets(rado.query(netRows.sql, netRows.params))) {
            if ((net.zeroPieces && !band.zeroKept) || !shown.contains(net.contract))
                continue;
            // The column is found by the material's key, but its position names the cell, matching
            // headingsOf with byKey false.
            const auto column =
                std::find_if(columns.begin(), columns.end(),
                             [&net](const Material &m) { return m.key == net.material; });
            if (column == columns.end())
                continue;
            table.add({}, keyOf(net.contract),
                      QLatin1String(band.prefix) +
                          QString::number(std::distance(columns.begin(), column)),
                      net.quantity);
        }
    }
}

void addContractColumns(CrossTab &table, const QStringList &shown)
{
    // Columns follow contractTexts' order whatever the order of `shown`, and names outside the
    // four are ignored.
    for (const ContractText &t : contractTexts)
        if (shown.contains(QLatin1String(t.column)))
            table.addTextColumn(QLatin1String(t.column), QString::fromUtf8(t.caption), t.width);
}

QList<CrossTab::Heading> headingsOf(const QList<Material> &materials, bool byKey)
{
    QList<CrossTab::Heading> out;
    // Keys 12 and 15 give headings "12" and "15" by key, or "0" and "1" by position.
    for (int i = 0; i < materials.size(); ++i)
        out.append({byKey ? QString::number(materials.at(i).key) : QString::number(i),
                    materials.at(i).name});
    return out;
}

} // namespace assetledgers
