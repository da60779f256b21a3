/*
 * Builds the rows of the two ordinary statements and hands them out. buildRows runs one of two
 * movement queries, lease-out or sublease. It passes the movements to the subclass's rentRows,
 * adds their rent to the engine and appends the fee summary to the same list. resultTable and
 * CopyResultTo only read that list, so they show whatever the last buildRows left there, and
 * clearResult empties it.
 */
#include "ordinarystatement.h"

#include "ordinaryfees.h"
#include "rentvalues.h"
#include "resultfields.h"

using namespace rentvalues;

namespace
{

// Only the side is set; every other option keeps the default of MovementQuery::Options.
MovementQuery::Options withSpecification(MovementQuery::Side side)
{
    MovementQuery::Options o;
    o.side = side;
    return o;
}

EngineTraits ordinaryTraits(const DayCountTable &days)
{
    EngineTraits t;
    t.templateNumber = 808802;
    t.dataSetName = QStringLiteral("普通租费对帐单");
    t.header = HeaderVariant::WithRaise;
    t.days = days;
    t.repeat = SettleMode::Repeat::SkipUnchanged;
    // Its fee rows price the losses and repairs.
    t.reads = {.lossPrices = true};
    return t;
}

// An invalid date marks an empty field of a row, so it becomes a null cell rather than a date
// text.
QVariant dateTextOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(dateText(date)) : QVariant();
}

} // namespace

OrdinaryStatement::OrdinaryStatement(RemoteConnection &connection, const DayCountTable &days)
    : StatementEngine(connection, ordinaryTraits(days)),
      m_leaseQuery(withSpecification(MovementQuery::Side::LeaseOut)),
      m_subleaseQuery(withSpecification(MovementQuery::Side::Sublease))
{
}

// The rent total is taken before appendSummary runs, because rentTotal sums the amount of every
// row in the list and would otherwise count the fee rows as rent.
void OrdinaryStatement::buildRows(bool sublease)
{
    const MovementQuery &query = sublease ? m_subleaseQuery : m_leaseQuery;
    const ordinaryrows::Period period{startDate(), endDate(), dayOffsets()};
    m_rows =
        rentRows(query.run(connection(), contract(), startDate(), endDate()), period, sublease);
    addRent(ordinaryrows::rentTotal(m_rows));
    ordinaryfees::appendSummary(connection(), contract(), startDate(), endDate(), sublease, m_rows);
}

ResultTable OrdinaryStatement::resultTable() const
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    // The values appended for each row below follow this order of fields one for one.
    t.declare({field("clmc"), field("jsdw"), field("clgg"), field("flrq"), field("flsl", Quantity),
               field("ssl", Quantity), field("slrq"), field("slsl", Quantity), dayRent("zjjg"),
               field("ts", Days), field("fy", Money), field("ljsl", Quantity),
               field("js_fy", Money)});
    t.rows.reserve(m_rows.size());
    for (const OrdinaryRow &r : m_rows) {
        t.rows.append({r.clmc, r.jsdw, r.clgg, dateTextOrNull(r.flrq), orNull(r.flsl),
                       orNull(shownQuantity(r.ssl)), dateTextOrNull(r.slrq), orNull(r.slsl),
                       orNull(r.zjjg), r.ts ? QVariant(*r.ts) : QVariant(), orNull(r.fy),
                       orNull(r.ljsl), orNull(r.js_fy)});
    }
    return t;
}

void OrdinaryStatement::CopyResultTo(ResultTarget &target) const
{
    // Absent and zero quantities are left out of the row map, whereas ts, fy and js_fy are always
    // written, as 0 when absent.
    auto quantity = [](QVariantMap &out, const char *field, const std::optional<Decimal> &q) {
        if (q && !q->isZero())
            out.insert(QString::fromLatin1(field), generalText(*shownQuantity(q)));
    };
    for (const OrdinaryRow &r : m_rows) {
        QVariantMap out;
        out.insert(QStringLiteral("clmc"), r.clmc);
        if (r.flrq.isValid())
            out.insert(QStringLiteral("flrq"), dateText(r.flrq));
        if (r.slrq.isValid())
            out.insert(QStringLiteral("slrq"), dateText(r.slrq));
        quantity(out, "flsl", r.flsl);
        quantity(out, "ssl", r.ssl);
        quantity(out, "slsl", r.slsl);
        quantity(out, "ljsl", r.ljsl);
        if (r.zjjg && !r.zjjg->isZero())
            out.insert(QStringLiteral("zjjg"), generalText(RoundTo(*r.zjjg, -8)));
        out.insert(QStringLiteral("ts"), r.ts.value_or(0));
        out.insert(QStringLiteral("fy"),
                   QVariant::fromValue(RoundTo(r.fy.value_or(Decimal()), -8)));
        out.insert(QStringLiteral("js_fy"),
                   QVariant::fromValue(RoundTo(r.js_fy.value_or(Decimal()), -8)));
        target.appendRow(out);
    }
}
