#include "ordinaryfees.h"

#include "chargequeries.h"
#include "namedsums.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;
using ordinaryrows::text20;

namespace ordinaryfees
{

namespace
{

OrdinaryRow labelRow(const QString &label)
{
    OrdinaryRow row;
    row.clmc = text20(label);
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

    ResultSet query(const QString &sql) const
    {
        return connection.query(sql, chargequeries::params(ht_bh, start, end));
    }
    // A quantity of a fee row: the return side on a lease-out statement, the issue side on
    // a sublease.
    std::optional<Decimal> &quantityField(OrdinaryRow &row) const
    {
        return sublease ? row.flsl : row.slsl;
    }
};

void addRepairCharges(const SummaryContext &c, NamedSums &categories)
{
    const ResultSet r = c.query(
        chargequeries::repairCharges(c.sublease, chargequeries::SubleaseSign::TakenInNegative));
    for (int i = 0; i < r.rows.size(); ++i) {
        const Decimal sl = decimalOf(r.value(i, QStringLiteral("sl")), 4);
        const Decimal xljg = decimalOf(r.value(i, QStringLiteral("xljg")), 4);
        const Decimal amount = RoundTo(sl * xljg, -2);
        OrdinaryRow row = labelRow(textOf(r.value(i, QStringLiteral("clxl"))));
        c.quantityField(row) = sl;
        row.zjjg = xljg;
        row.fy = c.sublease ? -amount : amount;
        row.js_fy = row.fy;
        c.rows.append(row);
        categories.add(textOf(r.value(i, QStringLiteral("zflb"))), *row.fy);
    }
}

void addBagFee(const SummaryContext &c)
{
    const ResultSet r = c.query(chargequeries::bags(c.sublease));
    if (r.rows.isEmpty())
        return;
    const Decimal bags(decimalOf(r.value(0, QStringLiteral("fysl")), 0).toInt64Truncated());
    if (bags.isZero())
        return;
    const Decimal price = decimalOf(r.value(0, QStringLiteral("jg")), 3);
    OrdinaryRow row = feeRow(textOf(r.value(0, QStringLiteral("fymc"))), bags * price);
    c.quantityField(row) = bags;
    row.zjjg = price;
    c.rows.append(row);
}

void addCarriage(const SummaryContext &c)
{
    const ResultSet r = c.query(chargequeries::carriage(c.sublease, true));
    if (r.rows.isEmpty())
        return;
    static const std::pair<const char *, const char16_t *> fees[] = {
        {"scf", u"上车费"}, {"yf", u"运费"}, {"xcf", u"卸车费"}};
    for (const auto &[column, label] : fees) {
        const Decimal sum = decimalOf(r.value(0, QString::fromLatin1(column)), 4);
        if (!sum.isZero())
            c.rows.append(feeRow(QString::fromUtf16(label), sum));
    }
}

// Purchases, sales and lost material, one row per material name; purchases are negative on
// both contract types.
void addTrade(const SummaryContext &c)
{
    using chargequeries::Trade;
    const std::pair<Trade, const char16_t *> trades[] = {
        {Trade::Purchase, u"买进"}, {Trade::Sale, u"卖出"}, {Trade::LostMaterial, u"丢赔："}};
    for (const auto &[kind, label] : trades) {
        const ResultSet r = c.query(chargequeries::trade(kind, !c.sublease));
        const bool negate = kind == Trade::Purchase && c.sublease;
        NamedSums values;
        for (int i = 0; i < r.rows.size(); ++i)
            values.add(textOf(r.value(i, QStringLiteral("clmc"))),
                       decimalOf(r.value(i, QStringLiteral("sl")), 4) *
                           decimalOf(r.value(i, QStringLiteral("cs")), 7) *
                           decimalOf(r.value(i, QStringLiteral("dj")), 7));
        for (qsizetype i = 0; i < values.size(); ++i)
            c.rows.append(feeRow(QString::fromUtf16(label) + values.name(i).trimmed(),
                                 negate ? -values.amount(i) : values.amount(i)));
    }
}

void addSingleSum(const SummaryContext &c, const QString &sql, const QString &label)
{
    const ResultSet r = c.query(sql);
    const Decimal sum =
        r.rows.isEmpty() ? Decimal() : decimalOf(r.value(0, QStringLiteral("fy")), 4);
    if (!sum.isZero())
        c.rows.append(feeRow(label, sum));
}

// What is out per material name at the period end, over the whole history: issued minus
// returned, or on a sublease sent back minus taken in.
void addLentOut(const SummaryContext &c)
{
    const char *out = c.sublease ? "zrghd" : "fld";
    const char *back = c.sublease ? "zrd" : "sld";
    const QString sql =
        QStringLiteral(
            "select clmc.clmc,clbz.cs,sum(coalesce(fl,0)) as fl,sum(coalesce(sl,0)) as sl\n"
            " from clmc,clbz,( \n"
            " select m.clgg_bh,sum(fl) as fl,sum(sl) as sl from ( \n"
            " select clgg_bh,sum(sl) as fl,0 as sl from %1mxz where exists (select 1 from %1zz \n"
            " where %1zz.dj_bh=%1mxz.dj_bh  and ht_bh=:ht1_bh and rq<=:_flrq) group by clgg_bh \n"
            " union all \n"
            " select clgg_bh,0 as fl,sum(sl) as sl from %2mxz where exists (select 1 from %2zz \n"
            " where %2zz.dj_bh=%2mxz.dj_bh  and ht_bh=:ht2_bh and rq<=:_slrq) group by clgg_bh) "
            "m group by clgg_bh) m where \n"
            " clbz.cl_bh=clmc.cl_bh and clbz.clgg_bh=m.clgg_bh group by clmc.clmc,clbz.cs "
            "order by clmc.clmc")
            .arg(QLatin1String(out), QLatin1String(back));
    const ResultSet r = c.connection.query(sql, {{QStringLiteral("ht1_bh"), c.ht_bh},
                                                 {QStringLiteral("ht2_bh"), c.ht_bh},
                                                 {QStringLiteral("_flrq"), c.end},
                                                 {QStringLiteral("_slrq"), c.end}});
    if (r.rows.isEmpty())
        return;
    NamedSums lent;
    for (int i = 0; i < r.rows.size(); ++i)
        lent.add(textOf(r.value(i, QStringLiteral("clmc"))),
                 (decimalOf(r.value(i, QStringLiteral("fl")), 4) -
                  decimalOf(r.value(i, QStringLiteral("sl")), 4)) *
                     decimalOf(r.value(i, QStringLiteral("cs")), 7));
    c.rows.append(labelRow(QStringLiteral("累计出借")));
    for (qsizetype i = 0; i < lent.size(); ++i) {
        OrdinaryRow row = labelRow(lent.name(i));
        row.ssl = c.sublease ? lent.amount(i) : RoundTo(lent.amount(i), -2);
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
    rows.append(OrdinaryRow());
    NamedSums rent;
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
    rows.append(OrdinaryRow());
    rows.append(labelRow(QStringLiteral("小计")));
    // Sums of amounts already rounded to the fen: rounding them again changes nothing, so
    // the lease-out and the sublease forms agree here.
    for (const NamedSums *list : {&rent, &categories}) {
        for (qsizetype i = 0; i < list->size(); ++i) {
            OrdinaryRow row =
                labelRow(list == &rent ? list->name(i) + QStringLiteral("租费") : list->name(i));
            row.fy = RoundTo(list->amount(i), -2);
            row.js_fy = Decimal();
            rows.append(row);
        }
    }
    addLentOut(c);
}

} // namespace ordinaryfees
