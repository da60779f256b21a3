/*
 * Calculates a by-specification settlement statement through the shared frame. buildRows runs the
 * lease-out or sublease movement query for the period. It turns the movements into rows with the
 * contract's specification factors and the engine's minimum lease days, then records the rent and
 * the summary. resultTable shows every field of each row as it stands, while CopyResultTo writes
 * texts and rounds figures for the caller's table.
 */
#include "specsettlementstatement.h"

#include "htcf_js.h"
#include "rentvalues.h"
#include "resultfields.h"

using namespace rentvalues;

const DayCountTable SpecSettlementStatement::dayCountTable = commonDayCounts;

namespace
{

// The header variant comes from the concrete engine and decides which header contractheader::load
// reads.
EngineTraits settlementTraits(HeaderVariant header)
{
    EngineTraits t;
    t.templateNumber = 808891;
    t.dataSetName = QStringLiteral("按月统算法");
    t.header = header;
    t.days = SpecSettlementStatement::dayCountTable;
    t.repeat = SettleMode::Repeat::SkipUnchanged;
    // Its remark prices the losses and repairs.
    t.reads = {.lossPrices = true};
    return t;
}

MovementQuery::Options onSide(MovementQuery::Side side)
{
    MovementQuery::Options o;
    o.side = side;
    return o;
}

} // namespace

// Both queries are built once here and reused for each calculation; only their side differs.
SpecSettlementStatement::SpecSettlementStatement(RemoteConnection &connection, HeaderVariant header)
    : StatementEngine(connection, settlementTraits(header)),
      m_leaseQuery(onSide(MovementQuery::Side::LeaseOut)),
      m_subleaseQuery(onSide(MovementQuery::Side::Sublease))
{
}

void SpecSettlementStatement::buildRows(bool sublease)
{
    const MovementQuery &query = sublease ? m_subleaseQuery : m_leaseQuery;
    const specsettlement::Period period{startDate(), endDate(), dayOffsets()};
    m_rows =
        specsettlement::rows(query.run(connection(), contract(), startDate(), endDate()), period,
                             sublease, SpecFactors::load(connection(), contract()), minLeaseDays());
    // Added before RoundFees, so rentTotal and the summary keep the unrounded sum.
    addRent(specsettlement::rentTotal(m_rows));
    RoundFees();
    setRemark(THtcf_js::summaryOf(connection(), contract(), contractType(), startDate(), endDate(),
                                  rentTotal()));
}

// A zero amount is left as it is; any other is rounded to 2 decimals.
void SpecSettlementStatement::RoundFees()
{
    for (SettlementRow &row : m_rows)
        if (!row.fy.isZero())
            row.fy = RoundTo(row.fy, -2);
}

ResultTable SpecSettlementStatement::resultTable() const
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    t.declare({field("clmc"), field("jsdw"), field("clgg"), field("flrq"), field("flsl", Quantity),
               field("fl_sl", Quantity), field("slrq"), field("slsl", Quantity),
               field("sl_sl", Quantity), dayRent("zjjg"), field("ts", Days), field("fy", Money),
               field("ljsl", Quantity), field("sjms", Quantity)});
    t.rows.reserve(m_rows.size());
    auto number = [](const Decimal &d) { return QVariant::fromValue(d); };
    // Every cell is filled, zeros included, so copyRows writes every field.
    for (const SettlementRow &r : m_rows)
        t.rows.append({r.clmc, r.jsdw, r.clgg, r.flrq, number(r.flsl), number(r.fl_sl), r.slrq,
                       number(r.slsl), number(r.sl_sl), number(r.zjjg), r.ts, number(r.fy),
                       number(r.ljsl), number(r.sjms)});
    return t;
}

void SpecSettlementStatement::CopyResultTo(ResultTarget &target) const
{
    auto general = [](const Decimal &d, int places) { return generalText(RoundTo(d, -places)); };
    for (const SettlementRow &r : m_rows) {
        QVariantMap out;
        // Zero quantities, prices and balances are left out of the row so the caller's cell stays
        // empty, and shownTable then empties that figure in the printout too.
        auto unlessZero = [&](const char *field, const Decimal &d, int places) {
            if (!d.isZero())
                out.insert(QString::fromLatin1(field), general(d, places));
        };
        out.insert(QStringLiteral("clmc"), r.clmc);
        out.insert(QStringLiteral("jsdw"), r.jsdw);
        out.insert(QStringLiteral("clgg"), r.clgg);
        out.insert(QStringLiteral("flrq"), r.flrq);
        out.insert(QStringLiteral("slrq"), r.slrq);
        unlessZero("flsl", r.flsl, 4);
        out.insert(QStringLiteral("fl_fl"), general(r.fl_sl, 4));
        out.insert(QStringLiteral("sl_sl"), QVariant::fromValue(RoundTo(r.sl_sl, -4)));
        unlessZero("slsl", r.slsl, 4);
        unlessZero("zjjg", r.zjjg, 8);
        // Day count and amount are always written, 0 included.
        out.insert(QStringLiteral("ts"), r.ts);
        out.insert(QStringLiteral("fy"), general(r.fy, 2));
        unlessZero("ljsl", r.ljsl, 4);
        target.appendRow(out);
    }
}
