/*
 * Appends the fee, lent-out and subtotal rows of the monthly netting statement to a list that
 * already holds its rent rows. appendExtraFees first rounds each row already present to the fen
 * and sums it per material name, so it must run while the list holds nothing but rent. The helpers
 * then read each kind of charge through chargequeries and append to that same list through
 * Context. Rows that count toward the total get ljfy equal to their rounded fy; lent-out and
 * subtotal rows leave ljfy unset.
 */
#include "nettingfees.h"

#include "chargequeries.h"
#include "namedsums.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;
using nettingrows::text40;

namespace nettingfees
{

namespace
{

NettingRow labelled(const QString &xm, const QString &label)
{
    NettingRow row;
    // XM is cut to 20 GBK bytes and the label to 40, matching the field widths of the result
    // table.
    row.XM = nettingrows::text20(xm);
    row.clmc = text40(label);
    return row;
}

// A row that counts toward the total: its amount to the fen.
NettingRow charge(const QString &xm, const QString &label, const Decimal &amount)
{
    NettingRow row = labelled(xm, label);
    row.fy = RoundTo(amount, -2);
    row.ljfy = row.fy;
    return row;
}

// Holds references to the caller's connection and row list, so it must not outlive the call that
// builds it; every helper appends to that one list.
struct Context {
    RemoteConnection &connection;
    int ht_bh;
    QDate start;
    QDate end;
    bool sublease;
    QList<NettingRow> &rows;

    SqlParams params() const { return chargequeries::params(ht_bh, start, end); }
};

void addRepairCharges(const Context &c, NamedSums &categories)
{
    for (const auto &rc : chargequeries::readRepairCharges(
             c.connection, c.params(), c.sublease, chargequeries::SubleaseSign::SentBackNegative)) {
        // The amount is quantity times repair price, rounded once in charge. The category sum gets
        // the rounded fy, so each subtotal adds up the amounts shown; a charge with an empty
        // category is not listed.
        NettingRow row = charge(QStringLiteral("3.杂费"), rc.clxl, rc.sl * rc.xljg);
        row.sl = rc.sl;
        row.zjjg = rc.xljg;
        c.rows.append(row);
        categories.add(rc.zflb, row.fy);
    }
}

void addBagFee(const Context &c)
{
    const auto bags = chargequeries::readBags(c.connection, c.params(), c.sublease);
    // With no bags there is no row, even when a price is set.
    if (bags.bags.isZero())
        return;
    NettingRow row = charge(QStringLiteral("4.杂费"), bags.label, bags.bags * bags.price);
    row.sl = bags.bags;
    row.zjjg = bags.price;
    c.rows.append(row);
}

void addCarriage(const Context &c)
{
    for (const auto &[label, sum] :
         chargequeries::readCarriage(c.connection, c.params(), c.sublease, false))
        c.rows.append(charge(QStringLiteral("5.杂费"), label, sum));
}

void addLentOut(const Context &c)
{
    const NamedSums lent = chargequeries::lentOut(c.connection, c.ht_bh, c.end, c.sublease);
    for (qsizetype i = 0; i < lent.size(); ++i) {
        NettingRow row = labelled(QStringLiteral("9.累计出借"), lent.name(i));
        // Only the quantity is filled; fy and ljfy stay at their defaults, so the lent-out rows
        // add nothing to the total.
        row.sl = lent.amount(i);
        c.rows.append(row);
    }
}

void addSubtotals(QList<NettingRow> &rows, const NamedSums &sums, const QString &suffix)
{
    for (qsizetype i = 0; i < sums.size(); ++i) {
        NettingRow row = labelled(QStringLiteral("8.小计"), sums.name(i) + suffix);
        // fy carries the sum, but ljfy is left alone, so a subtotal is shown without being counted
        // a second time.
        row.fy = sums.amount(i);
        rows.append(row);
    }
}

void addSingleSum(const Context &c, const QString &sql, const QString &label)
{
    const Decimal sum = chargequeries::readSum(c.connection, c.params(), sql);
    if (!sum.isZero())
        c.rows.append(charge(QStringLiteral("6.其它"), label, sum));
}

} // namespace

void appendExtraFees(RemoteConnection &connection, int ht_bh, const QDate &start, const QDate &end,
                     bool sublease, QList<NettingRow> &rows)
{
    const Context c{connection, ht_bh, start, end, sublease, rows};
    NamedSums rent;
    // Runs before any fee is appended, so only rent rows are rounded and summed as rent. ljfy is
    // reset to the rounded fy, replacing whatever amount the rent rows carried.
    for (NettingRow &row : rows) {
        row.fy = RoundTo(row.fy, -2);
        row.ljfy = row.fy;
        rent.add(row.clmc, row.fy);
    }
    NamedSums categories;
    addRepairCharges(c, categories);
    addBagFee(c);
    addCarriage(c);
    addLentOut(c);
    // Rent subtotals come before category subtotals, and each rent name gets the suffix 租费.
    addSubtotals(rows, rent, QStringLiteral("租费"));
    addSubtotals(rows, categories, QString());
}

void appendOtherFees(RemoteConnection &connection, int ht_bh, const QDate &start, const QDate &end,
                     QList<NettingRow> &rows)
{
    // Other items are read the same way for both sides, so the context is built as a lease-out.
    const Context c{connection, ht_bh, start, end, false, rows};
    using chargequeries::Trade;
    for (Trade kind : {Trade::Purchase, Trade::Sale, Trade::LostMaterial}) {
        const NamedSums values = chargequeries::readTrade(connection, c.params(), kind, true);
        // Each trade kind gives one row per name, labelled with the kind's prefix and the name
        // with its surrounding blanks trimmed.
        for (qsizetype i = 0; i < values.size(); ++i)
            rows.append(charge(QStringLiteral("6.其它"),
                               chargequeries::tradeLabel(kind) + values.name(i).trimmed(),
                               values.amount(i)));
    }
    addSingleSum(c, chargequeries::writeOffFees(), QStringLiteral("材料结管费"));
    addSingleSum(c, chargequeries::suspension(), QStringLiteral("材料报停费"));
}

} // namespace nettingfees
