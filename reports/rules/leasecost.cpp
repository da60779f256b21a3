/*
 * Builds the rows of the lease cost statistics in two passes. row() settles one contract's ledger
 * through the lease cost statistics' late-fee walk and fills in the settlement month's charges and
 * receipts. addMaterials() then fills in the quantities out and the prices for all gathered rows
 * with batched queries keyed by contract. namesBeyond() lists the material names those rows carry
 * that the caller's name list lacks. figuresRead() passes the same statement texts, built with
 * placeholder lists, to billfigures so it can find the tables they read.
 */
#include "leasecost.h"

#include "arrearssummary.h"
#include "billfigures.h"
#include "boundlist.h"
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "latefeewalk.h"
#include "remoteconnection.h"
#include "rentvalues.h"

#include <algorithm>

using namespace rentvalues;

namespace leasecost
{

namespace
{

// Pieces carry four places, factors seven.
constexpr int QuantityScale = 11;
// Quantities are pieces times factor, so the four plus seven places above give QuantityScale 11.
constexpr int PriceScale = 7;

// The bills that put material out and bring it back: a sublease is out when returned to
// its supplier and back when received, so its holding shows negative.
struct Movement {
    // quantitiesOf puts these into %1 to %4 in this order: out lines, out headers, back lines,
    // back headers.
    const char *outLines, *outHeaders, *backLines, *backHeaders;
};
constexpr Movement leaseOut{"fldmxz", "fldzz", "sldmxz", "sldzz"};
constexpr Movement sublease{"zrghdmxz", "zrghdzz", "zrdmxz", "zrdzz"};

using ByContract = QHash<int, QHash<QString, Decimal>>;

// Issued less returned per contract and material name up to the day, in settlement units,
// every bill kind counted: of the contracts that `backList` and `outList` list (as bound
// markers) on each side.
QString quantitiesOf(const Movement &m, const QString &backList = QStringLiteral("0"),
                     const QString &outList = QStringLiteral("0"))
{
    // The inner union sums returned pieces as `sl` on the back bills and issued pieces as `fl` on
    // the out bills. The outer query multiplies their difference by the specification's factor
    // `cs` and groups by contract and material name, so specifications of one name merge. For
    // example, 10 issued and 4 returned at factor 1.5 give (10-4)×1.5 = 9.
    return QStringLiteral("select dj.ht_bh,clmc,sum((fl-sl)*cs) as sl from ("
                          " select %4.ht_bh,clgg_bh,0 as fl,sum(sl) as sl from %3,%4 "
                          " where %3.dj_bh=%4.dj_bh and %4.ht_bh in (%5) and rq<=:_a_rq "
                          " group by %4.ht_bh,clgg_bh "
                          " union all "
                          " select %2.ht_bh,clgg_bh,sum(sl) as fl,0 as sl from %1,%2 "
                          " where %1.dj_bh=%2.dj_bh and %2.ht_bh in (%6) and rq<=:_b_rq "
                          " group by %2.ht_bh,clgg_bh) "
                          " dj,clmc,clbz where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                          "group by dj.ht_bh,clmc")
        .arg(QLatin1String(m.outLines), QLatin1String(m.outHeaders), QLatin1String(m.backLines),
             QLatin1String(m.backHeaders), backList, outList);
}

ByContract quantities(RemoteConnection &connection, const QList<int> &ht_bhs, bool leasedOut,
                      const QDate &settlement)
{
    ByContract held;
    // No query is run for an empty list of contracts; the result is just empty.
    if (ht_bhs.isEmpty())
        return held;
    // Both halves of the union are bound to the same day, and each half gets its own list of
    // contract markers with a different prefix.
    SqlParams params{{QStringLiteral("_a_rq"), settlement}, {QStringLiteral("_b_rq"), settlement}};
    const QString backList = boundList(ht_bhs, QStringLiteral("a_ht_bh"), params);
    const QString outList = boundList(ht_bhs, QStringLiteral("b_ht_bh"), params);
    const ResultSet r =
        connection.query(quantitiesOf(leasedOut ? leaseOut : sublease, backList, outList), params);
    for (const QVariantList &cells : r.rows)
        held[intOf(cells[0])][textOf(cells[1]).trimmed()] += decimalOf(cells[2], QuantityScale);
    return held;
}

// Each contract's daily price of each material name, of the contracts that `list` lists.
QString pricesOf(const QString &list = QStringLiteral("0"))
{
    // Rows come in ascending `bh`, and prices() relies on that order.
    return QStringLiteral("select ht_bh,zjjg,clmc from zfbz,clmc where "
                          "clmc.cl_bh=zfbz.cl_bh and ht_bh in (%1) order by zfbz.bh")
        .arg(list);
}

// Of two rows of one name, the older.
ByContract prices(RemoteConnection &connection, const QList<int> &ht_bhs)
{
    ByContract out;
    if (ht_bhs.isEmpty())
        return out;
    SqlParams params;
    const QString contracts = boundList(ht_bhs, QStringLiteral("_ht_bh"), params);
    const ResultSet r = connection.query(pricesOf(contracts), params);
    // QHash::insert replaces an existing key, so among rows whose trimmed names match, the one
    // read last in `bh` order stays.
    for (const QVariantList &cells : r.rows)
        out[intOf(cells[0])].insert(textOf(cells[2]).trimmed(), decimalOf(cells[1], PriceScale));
    return out;
}

// The charges of the settlement month, read when the walk visits it.
void settlementMonth(const THtzfjs &ledger, const latefeewalk::Terms &terms,
                     const latefeewalk::MonthVisit &m, Row &row)
{
    // Worked example: rent 1000, a suspension of -200 and a raise of 50 give `byzf` 850; `byhj`
    // then adds material charges, freight and loading plus unloading.
    const Decimal rent = ledger.GetMonthRent(m.year, m.month).toDecimal();
    // The suspension is stored as a negative credit, so the month's rent is lowered by adding
    // it, as the month's total does.
    row.byzf = rent + ledger.GetMonthSuspension(m.year, m.month).toDecimal() +
               latefeewalk::monthRaise(terms, LedgerMonths(ledger), m);
    row.cf = ledger.GetMonthMaterialCharges(m.year, m.month).toDecimal();
    row.yf = ledger.GetMonthFreight(m.year, m.month).toDecimal();
    row.zxf =
        (ledger.GetMonthLoadingFee(m.year, m.month) + ledger.GetMonthUnloadingFee(m.year, m.month))
            .toDecimal();
    row.byhj = row.cf + row.byzf + row.yf + row.zxf;
}

} // namespace

QStringList figuresRead()
{
    // The default "0" lists make each statement complete without bound markers; the texts are
    // joined with spaces into one string to scan.
    return billfigures::tablesReadBy(quantitiesOf(leaseOut) + u' ' + quantitiesOf(sublease) + u' ' +
                                     pricesOf() + u' ' + arrearssummary::storedReceiptsStatement());
}

QStringList pricedNames(RemoteConnection &connection)
{
    const ResultSet r = connection.query(QStringLiteral(
        "select clmc from zfbz,clmc where zfbz.cl_bh=clmc.cl_bh group by clmc order by clmc"));
    QStringList out;
    // The query groups untrimmed names, so trimming can produce the same name twice; only the
    // first one, in query order, is kept.
    for (int i = 0; i < r.rows.size(); ++i) {
        const QString name = textOf(r.value(i, QStringLiteral("clmc"))).trimmed();
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

std::optional<Row> row(THtzfjs &ledger, const arrearstable::Contract &contract,
                       const QDate &settlement, const QList<latefeewalk::ReceiptRow> &stored,
                       QString *refusal)
{
    const latefeewalk::Variant variant = latefeewalk::leaseCostStatistics();
    const auto settled = settledLedger(ledger, stored, contract.ht_bh, contract.htbh, settlement,
                                       false, variant, refusal);
    // The refusal text is the one settledLedger wrote.
    if (!settled)
        return std::nullopt;
    const latefeewalk::Terms &terms = settled->terms;
    const latefeewalk::Walk &walk = settled->walk;
    Row r;
    r.ht_bh = contract.ht_bh;
    r.leasedOut = ledger.IsLeaseOut();
    r.dwmc = ledger.GetCustomerName();
    r.htbh = contract.htbh;
    r.zlqx = spanText(ledger.GetLeaseStart(), ledger.GetLeaseEnd());
    r.lxdh = contract.lxdh;
    // Only the visit to the settlement month fills in the charges; if the walk never reaches that
    // month, they keep the Row defaults.
    for (const latefeewalk::Cycle &c : walk.cycles)
        for (const latefeewalk::MonthVisit &m : c.months)
            if (m.year == settlement.year() && m.month == settlement.month())
                settlementMonth(ledger, terms, m, r);
    r.sslj = walk.receipts + walk.receiptCredit;
    r.yszf = walk.owed();
    // Only receipts of kind 1 count here, signed as the variant says, and of those only the ones
    // dated in the settlement month.
    const latefeewalk::ReceiptRules rent{{1}, variant.receipts.sign};
    for (const latefeewalk::Receipt &x : latefeewalk::countedReceipts(stored, rent, settlement))
        if (x.date.year() == settlement.year() && x.date.month() == settlement.month())
            r.byss += x.amount;
    return r;
}

void addMaterials(RemoteConnection &connection, QList<Row> &rows, const QDate &settlement)
{
    QList<int> all, leasedOut, subleased;
    for (const Row &r : rows) {
        all.append(r.ht_bh);
        (r.leasedOut ? leasedOut : subleased).append(r.ht_bh);
    }
    // Each contract is in only one of the two lists, so merging the sublease hash into the
    // lease-out one overwrites nothing.
    ByContract held = quantities(connection, leasedOut, true, settlement);
    held.insert(quantities(connection, subleased, false, settlement));
    const ByContract priced = prices(connection, all);
    for (Row &r : rows) {
        // A contract with no movement or no price row gets an empty hash from value().
        r.quantities = held.value(r.ht_bh);
        r.prices = priced.value(r.ht_bh);
    }
}

QStringList namesBeyond(const QList<Row> &rows, const QStringList &names)
{
    QStringList out;
    // Gathers the keys of both hashes that are missing from `names`, without duplicates, before
    // sorting them by collated key.
    const auto note = [&](const QHash<QString, Decimal> &cells) {
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            if (!names.contains(it.key()) && !out.contains(it.key()))
                out.append(it.key());
    };
    for (const Row &r : rows) {
        note(r.quantities);
        note(r.prices);
    }
    std::sort(out.begin(), out.end(),
              [](const QString &a, const QString &b) { return collatedKey(a) < collatedKey(b); });
    return out;
}

} // namespace leasecost
