/*
 * Turns a contract's movement rows into the daily accumulation rows of engines E and F and lays
 * them out. rows keeps, per material name, the first issue day and the running quantity out. It
 * turns each issue or return into a row charged or credited from its day to the period end, so the
 * rows of each name must come grouped together. The statement runs the lease-out or sublease
 * query, adds the rows' exact rent, rounds each row to the fen and summarizes.
 */
#include "dailyaccumulation.h"

#include "ordinaryrows.h"
#include "rentvalues.h"
#include "resultfields.h"

using namespace rentvalues;

namespace dailyaccumulation
{

namespace
{

// The running state of one walk over the movements: the material in hand, the first day
// it went out and what is still out of it.
struct Walk {
    QString name;
    QDate firstOut;
    Decimal balance;
};

} // namespace

QList<DailyRow> rows(const QList<MovementRow> &movements, const Period &period, Variant variant,
                     bool sublease, bool deductExcess)
{
    const bool isE = variant == Variant::E;
    const DayOffsets adj = period.offsets;
    QList<DailyRow> out;
    Walk walk;
    for (const MovementRow &m : movements) {
        // Only issues (djlx 1) and returns (djlx 2) count; other kinds touch neither the walk nor
        // the output.
        if (m.djlx != 1 && m.djlx != 2)
            continue;
        const bool first = m.djlx == 1;
        // F reads a sublease's receipts in the issue place and shows them negative; every
        // other reading keeps the query's signs.
        const bool flipped = sublease && !isE;
        // An issue charges fl less sl, and a return carries -sl. moved is what the running balance
        // changes by.
        Decimal qty = first ? m.fl - m.sl : -m.sl;
        Decimal moved = qty;
        // On an E sublease without deductExcess, a return whose sl is negative (say -3) shows and
        // charges -3 itself, while the balance still grows by moved, +3.
        if (flipped)
            qty = moved = -qty;
        else if (sublease && !first && !deductExcess && m.sl.isNegative())
            qty = m.sl;
        // A name change restarts the walk, so a name that reappears after another one starts over.
        if (m.clmc != walk.name) {
            // A material whose first row brings material back has no day it went out: its
            // rows show none rather than the day of the material before it.
            walk = {m.clmc, first ? m.rq : QDate(), moved};
        } else {
            walk.balance += moved;
        }
        // The walk is updated before this skip, so a zero issue row still starts its material and
        // sets its first-out day; zero return rows are kept.
        if (first && qty.isZero())
            continue;
        DailyRow row;
        row.clmc = ordinaryrows::text20(m.clmc);
        row.jsdw = ordinaryrows::text20(m.jsdw);
        if (isE)
            row.sflx = ordinaryrows::text20(m.lx);
        row.zjjg = m.zjjg;
        // ZZsl is the balance after this row. The quantity then goes to flsl for issues and to
        // slsl for returns, and F swaps the two columns when it flips a sublease.
        row.ZZsl = walk.balance;
        (first != flipped ? row.flsl : row.slsl) = qty;
        // Material that goes out (a sublease's receipts) is charged from its day, counted
        // with the issue offset; material that comes back is credited with the return offset.
        const bool charged = first != (sublease && isE);
        // An issue dated before the period is carried in and charged every day of the period, both
        // ends, with no offset: March 1 to 31 gives 30 + 1 = 31 days.
        const bool opening = first && m.rq < period.start;
        if (opening) {
            row.SfRq = dateText(period.start) + QStringLiteral("(上)");
            row.ts = daysFrom(period.start, period.end) + 1;
            row.Q = dateText(period.start);
            row.Qd = period.start;
        } else {
            row.SfRq = dateText(m.rq) + (first ? QStringLiteral(" ") : QString());
            // Take rule 0 (issue 0, return 1) and a period ending March 31. 10 units issued March
            // 10 get 21 + 0 + 1 = 22 days, and their return on March 20 gets -10 over 11 + 1 = 12
            // days, which nets 10 days.
            row.ts = charged ? daysFrom(m.rq, period.end) + adj.issue + 1
                             : daysFrom(m.rq, period.end) + adj.ret;
            // Qd is the first-out day moved by the issue offset; sublease return rows get none,
            // and so does a material whose walk began with a return.
            if (walk.firstOut.isValid() && (first || !sublease))
                row.Qd = walk.firstOut.addDays(adj.issue);
            row.Q = isE ? (row.Qd.isValid() ? dateText(row.Qd) : QString()) : row.SfRq;
        }
        if (!isE)
            row.Z = dateText(period.end) + QStringLiteral(" ");
        row.fy = qty * m.zjjg * Decimal(row.ts);
        out.append(row);
    }
    return out;
}

Decimal rentTotal(const QList<DailyRow> &rows)
{
    Decimal total;
    for (const DailyRow &row : rows)
        total += row.fy;
    return total;
}

} // namespace dailyaccumulation

using dailyaccumulation::Variant;

const DayCountTable DailyAccumulationStatement::dayCountTable = commonDayCounts;

namespace
{

EngineTraits dailyTraits(Variant variant)
{
    EngineTraits t;
    // E and F differ only in template number and data set name; both skip re-applying an unchanged
    // day-count rule.
    t.templateNumber = variant == Variant::E ? 808861 : 808871;
    t.dataSetName =
        variant == Variant::E ? QStringLiteral("按日累计法A") : QStringLiteral("按日累计法B");
    t.header = HeaderVariant::Base;
    t.days = DailyAccumulationStatement::dayCountTable;
    t.repeat = SettleMode::Repeat::SkipUnchanged;
    // Its summary prices the losses and repairs.
    t.reads = {.lossPrices = true};
    return t;
}

MovementQuery::Options byName(MovementQuery::Side side, Variant variant)
{
    MovementQuery::Options o;
    o.side = side;
    o.bySpecification = false;
    // Movement types are fetched only for E, whose rows show them in sflx.
    o.withMovementTypes = variant == Variant::E;
    return o;
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

DailyAccumulationStatement::DailyAccumulationStatement(RemoteConnection &connection,
                                                       Variant variant)
    : ChargedStatement(connection, dailyTraits(variant)), m_variant(variant),
      m_leaseQuery(byName(MovementQuery::Side::LeaseOut, variant)),
      m_subleaseQuery(byName(MovementQuery::Side::Sublease, variant))
{
}

void DailyAccumulationStatement::buildRows(bool sublease)
{
    const MovementQuery &query = sublease ? m_subleaseQuery : m_leaseQuery;
    const dailyaccumulation::Period period{startDate(), endDate(), dayOffsets()};
    m_rows = dailyaccumulation::rows(query.run(connection(), contract(), startDate(), endDate()),
                                     period, m_variant, sublease, deductRentOnExcessReturn() != 0);
    // The rent is taken from the exact row amounts before RoundFees rounds them, so it can differ
    // by a fen from the sum of the shown rows.
    addRent(dailyaccumulation::rentTotal(m_rows));
    RoundFees();
    summarize();
}

void DailyAccumulationStatement::RoundFees()
{
    for (DailyRow &row : m_rows)
        row.fy = RoundTo(row.fy, -2);
}

ResultTable DailyAccumulationStatement::resultTable() const
{
    const bool isE = m_variant == Variant::E;
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    // The declared columns must match the cell order below: sflx follows jsdw only in E, and Zd is
    // declared but always sent as null.
    t.declare({field("clmc"), field("jsdw")});
    if (isE)
        t.declare({field("sflx")});
    t.declare({field("SfRq"), field("flsl", Quantity), field("slsl", Quantity),
               field("ZZsl", Quantity), dayRent("zjjg"), field("ts", Days), field("fy", Money),
               field("Q"), field("Z"), field("Qd", Date), field("Zd", Date)});
    t.rows.reserve(m_rows.size());
    for (const DailyRow &r : m_rows) {
        QVariantList cells{r.clmc, r.jsdw};
        if (isE)
            cells << r.sflx;
        cells << QVariantList{r.SfRq,
                              orNull(r.flsl),
                              orNull(r.slsl),
                              QVariant::fromValue(shownQuantity(r.ZZsl)),
                              QVariant::fromValue(r.zjjg),
                              r.ts,
                              QVariant::fromValue(r.fy),
                              textOrNull(r.Q),
                              textOrNull(r.Z),
                              r.Qd.isValid() ? QVariant(r.Qd) : QVariant(),
                              QVariant()};
        t.rows.append(cells);
    }
    return t;
}

void DailyAccumulationStatement::CopyResultTo(ResultTarget &target) const
{
    const bool isE = m_variant == Variant::E;
    // A quantity that is not 0, as the text of its shown value.
    auto quantity = [](QVariantMap &out, const char *field, const Decimal &q) {
        if (!q.isZero())
            out.insert(QString::fromLatin1(field), generalText(shownQuantity(q)));
    };
    for (const DailyRow &r : m_rows) {
        QVariantMap out;
        out.insert(QStringLiteral("clmc"), r.clmc);
        out.insert(QStringLiteral("jsdw"), r.jsdw);
        out.insert(QStringLiteral("sfrq"), r.SfRq);
        quantity(out, "flsl", r.flsl.value_or(Decimal()));
        quantity(out, "slsl", r.slsl.value_or(Decimal()));
        if (!r.zjjg.isZero())
            out.insert(QStringLiteral("zjjg"), generalText(RoundTo(r.zjjg, -8)));
        out.insert(QStringLiteral("ts"), r.ts);
        out.insert(QStringLiteral("fy"), generalText(RoundTo(r.fy, -2)));
        // E sends zzsl as a value and sends no q or z; F sends zzsl as text through quantity,
        // along with q and z.
        if (isE) {
            out.insert(QStringLiteral("sflx"), r.sflx);
            if (!r.ZZsl.isZero())
                out.insert(QStringLiteral("zzsl"), QVariant::fromValue(shownQuantity(r.ZZsl)));
        } else {
            out.insert(QStringLiteral("q"), r.Q);
            out.insert(QStringLiteral("z"), r.Z);
            quantity(out, "zzsl", r.ZZsl);
        }
        target.appendRow(out);
    }
}
