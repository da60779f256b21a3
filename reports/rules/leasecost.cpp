#include "leasecost.h"

#include "arrearssummary.h"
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
constexpr int PriceScale = 7;

// The bills that put material out and bring it back: a sublease is out when returned to
// its supplier and back when received, so its holding shows negative.
struct Movement {
    const char *outLines, *outHeaders, *backLines, *backHeaders;
};
constexpr Movement leaseOut{"fldmxz", "fldzz", "sldmxz", "sldzz"};
constexpr Movement sublease{"zrghdmxz", "zrghdzz", "zrdmxz", "zrdzz"};

// Issued less returned per material name up to the day, in settlement units, every bill
// kind counted.
QHash<QString, Decimal> quantities(RemoteConnection &connection, int ht_bh, bool leasedOut,
                                   const QDate &settlement)
{
    const Movement &m = leasedOut ? leaseOut : sublease;
    const ResultSet r = connection.query(
        QStringLiteral(
            "select clmc,sum((fl-sl)*cs) as sl from ("
            " select clgg_bh,0 as fl,sum(sl) as sl from %3,%4 "
            " where %3.dj_bh=%4.dj_bh and ht_bh=:a_ht_bh and rq<=:_a_rq group by clgg_bh "
            " union all "
            " select clgg_bh,sum(sl) as fl,0 as sl from %1,%2 "
            " where %1.dj_bh=%2.dj_bh and ht_bh=:b_ht_bh and rq<=:_b_rq group by clgg_bh) "
            " dj,clmc,clbz where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
            "group by clmc")
            .arg(QLatin1String(m.outLines), QLatin1String(m.outHeaders), QLatin1String(m.backLines),
                 QLatin1String(m.backHeaders)),
        {{QStringLiteral("a_ht_bh"), ht_bh},
         {QStringLiteral("_a_rq"), settlement},
         {QStringLiteral("b_ht_bh"), ht_bh},
         {QStringLiteral("_b_rq"), settlement}});
    QHash<QString, Decimal> out;
    for (int i = 0; i < r.rows.size(); ++i)
        out[textOf(r.value(i, QStringLiteral("clmc"))).trimmed()] +=
            decimalOf(r.value(i, QStringLiteral("sl")), QuantityScale);
    return out;
}

// The contract's daily price of each material name: of two rows of one name, the older.
QHash<QString, Decimal> prices(RemoteConnection &connection, int ht_bh)
{
    const ResultSet r = connection.query(
        QStringLiteral("select zjjg,clmc from zfbz,clmc where clmc.cl_bh=zfbz.cl_bh "
                       "and ht_bh=:_ht_bh order by zfbz.bh"),
        {{QStringLiteral("_ht_bh"), ht_bh}});
    QHash<QString, Decimal> out;
    for (int i = 0; i < r.rows.size(); ++i)
        out.insert(textOf(r.value(i, QStringLiteral("clmc"))).trimmed(),
                   decimalOf(r.value(i, QStringLiteral("zjjg")), PriceScale));
    return out;
}

// The charges of the settlement month, read when the walk visits it.
void settlementMonth(const THtzfjs &ledger, const latefeewalk::Terms &terms,
                     const latefeewalk::MonthVisit &m, Row &row)
{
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

QStringList pricedNames(RemoteConnection &connection)
{
    const ResultSet r = connection.query(QStringLiteral(
        "select clmc from zfbz,clmc where zfbz.cl_bh=clmc.cl_bh group by clmc order by clmc"));
    QStringList out;
    for (int i = 0; i < r.rows.size(); ++i) {
        const QString name = textOf(r.value(i, QStringLiteral("clmc"))).trimmed();
        if (!out.contains(name))
            out.append(name);
    }
    return out;
}

std::optional<Row> row(THtzfjs &ledger, RemoteConnection &connection,
                       const arrearstable::Contract &contract, const QDate &settlement,
                       const QList<latefeewalk::ReceiptRow> &stored, QString *refusal)
{
    const latefeewalk::Variant variant = latefeewalk::leaseCostStatistics();
    const auto settled = settledLedger(ledger, stored, contract.ht_bh, contract.htbh, settlement,
                                       false, variant, refusal);
    if (!settled)
        return std::nullopt;
    const latefeewalk::Terms &terms = settled->terms;
    const latefeewalk::Walk &walk = settled->walk;
    Row r;
    r.dwmc = ledger.GetCustomerName();
    r.htbh = contract.htbh;
    r.zlqx = shortSpanText(ledger.GetLeaseStart(), ledger.GetLeaseEnd());
    r.lxdh = contract.lxdh;
    for (const latefeewalk::Cycle &c : walk.cycles)
        for (const latefeewalk::MonthVisit &m : c.months)
            if (m.year == settlement.year() && m.month == settlement.month())
                settlementMonth(ledger, terms, m, r);
    r.sslj = walk.receipts + walk.receiptCredit;
    r.yszf = walk.owed();
    const latefeewalk::ReceiptRules rent{{1}, variant.receipts.sign};
    for (const latefeewalk::Receipt &x : latefeewalk::countedReceipts(stored, rent, settlement))
        if (x.date.year() == settlement.year() && x.date.month() == settlement.month())
            r.byss += x.amount;
    r.quantities = quantities(connection, contract.ht_bh, ledger.IsLeaseOut(), settlement);
    r.prices = prices(connection, contract.ht_bh);
    return r;
}

QStringList namesBeyond(const QList<Row> &rows, const QStringList &names)
{
    QStringList out;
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
