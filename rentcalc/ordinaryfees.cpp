/*
 * Appends the summary part of the ordinary statement to rows that already hold its rent rows. It
 * adds a blank row, the fee rows, another blank row, a 小计 label with subtotals per rent name and
 * per charge category, and then what is lent out per name. appendSummary first rounds every row
 * present and sums it per name as rent. The helpers append through SummaryContext, which refers to
 * the caller's list. Fee rows set js_fy to their rounded fy; subtotal and lent-out rows set it to
 * zero.
 */
#include "ordinaryfees.h"

#include "chargequeries.h"
#include "namedsums.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;

namespace ordinaryfees
{

namespace
{

OrdinaryRow labelRow(const QString &label)
{
    OrdinaryRow row;
    row.clmc = ordinaryrows::text20(label);
    return row;
}

OrdinaryRow feeRow(const QString &label, const Decimal &amount)
{
    OrdinaryRow row = labelRow(label);
    row.fy = RoundTo(amount, -2);
    row.js_fy = row.fy;
    return row;
}

struct SummaryContext {
    RemoteConnection &connection;
    int ht_bh;
    QDate start;
    QDate end;
    bool sublease;
    QList<OrdinaryRow> &rows;

    SqlParams params() const { return chargequeries::params(ht_bh, start, end); }
    // A quantity of a fee row: the return side on a lease-out statement, the issue side on
    // a sublease.
    std::optional<Decimal> &quantityField(OrdinaryRow &row) const
    {
        // Returns a reference into the row, so assigning through it fills slsl on a lease-out and
        // flsl on a sublease.
        return sublease ? row.flsl : row.slsl;
    }
};

void addRepairCharges(const SummaryContext &c, NamedSums &categories)
{
    for (const auto &charge : chargequeries::readRepairCharges(
             c.connection, c.params(), c.sublease, chargequeries::SubleaseSign::TakenInNegative)) {
        // Rounded before the sign is applied, so a sublease charge is the exact negative of the
        // lease-out amount. The category sum gets the signed, rounded amount.
        const Decimal amount = RoundTo(charge.sl * charge.xljg, -2);
        OrdinaryRow row = labelRow(charge.clxl);
        c.quantityField(row) = charge.sl;
        row.zjjg = charge.xljg;
        row.fy = c.sublease ? -amount : amount;
        row.js_fy = row.fy;
        c.rows.append(row);
        categories.add(charge.zflb, *row.fy);
    }
}

void addBagFee(const SummaryContext &c)
{
    const auto bags = chargequeries::readBags(c.connection, c.params(), c.sublease);
    if (bags.bags.isZero())
        return;
    // Bag fees are never negated here, unlike repair charges.
    OrdinaryRow row = feeRow(bags.label, bags.bags * bags.price);
    c.quantityField(row) = bags.bags;
    row.zjjg = bags.price;
    c.rows.append(row);
}

void addCarriage(const SummaryContext &c)
{
    for (const auto &[label, sum] :
         chargequeries::readCarriage(c.connection, c.params(), c.sublease, true))
        c.rows.append(feeRow(label, sum));
}

// Purchases, sales and lost material, one row per material name; purchases are negative on
// both contract types.
void addTrade(const SummaryContext &c)
{
    using chargequeries::Trade;
    for (Trade kind : {Trade::Purchase, Trade::Sale, Trade::LostMaterial}) {
        // The trade flag is set only on a lease-out, and on a sublease purchases are negated
        // before the row is written.
        const NamedSums values =
            chargequeries::readTrade(c.connection, c.params(), kind, !c.sublease);
        const bool negate = kind == Trade::Purchase && c.sublease;
        for (qsizetype i = 0; i < values.size(); ++i)
            c.rows.append(feeRow(chargequeries::tradeLabel(kind) + values.name(i).trimmed(),
                                 negate ? -values.amount(i) : values.amount(i)));
    }
}

void addSingleSum(const SummaryContext &c, const QString &sql, const QString &label)
{
    const Decimal sum = chargequeries::readSum(c.connection, c.params(), sql);
    if (!sum.isZero())
        c.rows.append(feeRow(label, sum));
}

// What is out per material name at the period end, over the whole history: issued minus
// returned, or on a sublease sent back minus taken in.
void addLentOut(const SummaryContext &c)
{
    const NamedSums lent = chargequeries::lentOut(c.connection, c.ht_bh, c.end, c.sublease);
    // With no lent-out names, the heading row is left out as well.
    if (lent.size() == 0)
        return;
    c.rows.append(labelRow(QStringLiteral("累计出借")));
    for (qsizetype i = 0; i < lent.size(); ++i) {
        OrdinaryRow row = labelRow(lent.name(i));
        // Lease-out quantities are rounded to two places; sublease quantities are kept as read.
        row.ssl = c.sublease ? lent.amount(i) : RoundTo(lent.amount(i), -2);
        // The amounts are set to zero explicitly, so these rows show 0 and add nothing to the
        // total.
        row.fy = Decimal();
        row.js_fy = Decimal();
        c.rows.append(row);
    }
}

} // namespace

void appendSummary(RemoteConnection &connection, int ht_bh, const QDate &start, const QDate &end,
                   bool sublease, QList<OrdinaryRow> &rows)
{
    const SummaryContext c{connection, ht_bh, start, end, sublease, rows};
    // The loop below also visits this blank row: its missing fy becomes 0, and its empty name is
    // not listed in the rent sums.
    rows.append(OrdinaryRow());
    NamedSums rent;
    // Every row present at this point counts as rent; afterwards fy is always set and rounded, and
    // js_fy equals it.
    for (OrdinaryRow &row : rows) {
        row.fy = RoundTo(row.fy.value_or(Decimal()), -2);
        row.js_fy = row.fy;
        rent.add(row.clmc, *row.fy);
    }
    NamedSums categories;
    addRepairCharges(c, categories);
    addBagFee(c);
    addCarriage(c);
    addTrade(c);
    addSingleSum(c, chargequeries::writeOffFees(), QStringLiteral("材料结管费"));
    addSingleSum(c, chargequeries::suspension(), QStringLiteral("材料报停费"));
    // A blank row and the 小计 label separate the fee rows from the subtotals.
    rows.append(OrdinaryRow());
    rows.append(labelRow(QStringLiteral("小计")));
    // Sums of amounts already rounded to the fen: rounding them again changes nothing, so
    // the lease-out and the sublease forms agree here.
    for (const NamedSums *list : {&rent, &categories}) {
        for (qsizetype i = 0; i < list->size(); ++i) {
            // Rent names get the suffix 租费; category names are used as they are.
            OrdinaryRow row =
                labelRow(list == &rent ? list->name(i) + QStringLiteral("租费") : list->name(i));
            row.fy = RoundTo(list->amount(i), -2);
            // A js_fy of zero keeps the subtotals out of the total.
            row.js_fy = Decimal();
            rows.append(row);
        }
    }
    // The lent-out rows come last, after the subtotals.
    addLentOut(c);
}

} // namespace ordinaryfees
