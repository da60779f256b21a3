/*
 * Runs the shared part of the monthly netting statement. For one side of a contract it queries the
 * movements per material name in date order, turns them into rent rows through the derived engine,
 * and records their total as rent. It then appends the fees, the other items and the arrears
 * summary, and finally rounds every amount. The finished rows feed both resultTable and
 * CopyResultTo. Both movement queries are built once in the constructor and reused on every run.
 */
#include "nettingstatement.h"

#include "clock.h"
#include "nettingfees.h"
#include "rentvalues.h"
#include "resultfields.h"

using namespace rentvalues;

namespace
{

MovementQuery::Options byName(MovementQuery::Side side)
{
    MovementQuery::Options o;
    o.side = side;
    // Grouping by name drops the specification column, and movement types stay off.
    o.bySpecification = false;
    o.order = MovementQuery::Order::DateFirst;
    return o;
}

EngineTraits nettingTraits(HeaderVariant header, bool datedRents)
{
    EngineTraits t;
    t.templateNumber = 118891;
    t.dataSetName = QStringLiteral("按月统算法杭州");
    t.header = header;
    t.days = NettingStatement::dayCountTable;
    t.repeat = SettleMode::Repeat::SkipUnchanged;
    t.reads = {.lossPrices = true, .datedRents = datedRents, .receipts = true};
    return t;
}

} // namespace

const DayCountTable NettingStatement::dayCountTable = commonDayCounts;

NettingStatement::NettingStatement(RemoteConnection &connection, HeaderVariant header,
                                   ArrearsLedgerFactory ledger, bool summaryTotal, bool datedRents)
    : StatementEngine(connection, nettingTraits(header, datedRents)),
      m_leaseQuery(byName(MovementQuery::Side::LeaseOut)),
      m_subleaseQuery(byName(MovementQuery::Side::Sublease)), m_ledger(std::move(ledger)),
      m_summaryTotal(summaryTotal)
{
}

void NettingStatement::buildRows(bool sublease)
{
    const MovementQuery &query = sublease ? m_subleaseQuery : m_leaseQuery;
    const nettingrows::Period period{startDate(), endDate(), dayOffsets()};
    // The unqualified rentRows resolves to the engine's virtual member, so each derived statement
    // writes its own rent rows.
    m_rows =
        rentRows(query.run(connection(), contract(), startDate(), endDate()), period, sublease);
    // Rent is taken from the rent rows alone, before any fees are appended and before the final
    // rounding.
    addRent(nettingrows::total(m_rows));
    // Must come right after the rent rows, because appendExtraFees treats every row already
    // present as rent.
    nettingfees::appendExtraFees(connection(), contract(), startDate(), endDate(), sublease,
                                 m_rows);
    nettingfees::appendOtherFees(connection(), contract(), startDate(), endDate(), m_rows);
    appendArrearsSummary();
    // Runs last so that the arrears summary rows are rounded too.
    RoundFees();
}

void NettingStatement::appendArrearsSummary()
{
    // A new ledger is made for each call; it is owned here and released once the summary is done.
    const std::unique_ptr<ArrearsLedger> ledger = m_ledger(connection());
    // A contract without a header has no months: its receipts alone make the summary.
    const latefeewalk::Terms terms =
        ledger->calculate(contract(), Clock::today(), endDate()).value_or(latefeewalk::Terms());
    // The cycle starting on the end day itself is still walked, and a cycle of any sign
    // other than 0 carries its fee.
    const latefeewalk::Rules rules{latefeewalk::CycleBound::ThroughSettlementDay,
                                   latefeewalk::ChargeRule::NonZero};
    const auto walk = latefeewalk::walk(
        terms, *ledger, arrearssummary::rentReceipts(connection(), contract(), endDate()),
        endDate(), rules);
    // If the walk refuses, the refusal is reported and the statement keeps its rows without a
    // summary.
    if (!walk) {
        tell(latefeewalk::cycleRefusal());
        return;
    }
    m_rows += arrearssummary::rowsOf(*walk, terms.dailyRate, m_summaryTotal);
}

void NettingStatement::RoundFees()
{
    for (NettingRow &row : m_rows) {
        if (!row.fy.isZero())
            row.fy = RoundTo(row.fy, -2);
    }
}

ResultTable NettingStatement::resultTable() const
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    t.declare({field("clmc"), field("XM"), field("jsdw"), field("Frq"), field("Drq"),
               field("sl", Quantity), dayRent("zjjg"), field("ts", Days), field("fy", Money),
               field("ljfy", Money)});
    t.rows.reserve(m_rows.size());
    for (const NettingRow &r : m_rows) {
        // Drq is declared but always null, and an absent quantity, price or day count becomes a
        // null cell.
        t.rows.append({r.clmc, r.XM, r.jsdw, r.Frq, QVariant(), orNull(r.sl), orNull(r.zjjg),
                       r.ts ? QVariant(*r.ts) : QVariant(), QVariant::fromValue(r.fy),
                       QVariant::fromValue(r.ljfy)});
    }
    return t;
}

void NettingStatement::CopyResultTo(ResultTarget &target) const
{
    auto text = [](QVariantMap &out, const char *field, const std::optional<Decimal> &value,
                   int d) {
        // A missing or zero value leaves the field out, so the cell stays blank instead of showing
        // 0.
        if (value && !value->isZero())
            out.insert(QString::fromLatin1(field), generalText(RoundTo(*value, d)));
    };
    for (const NettingRow &r : m_rows) {
        QVariantMap out;
        out.insert(QStringLiteral("XM"), r.XM);
        out.insert(QStringLiteral("clmc"), r.clmc);
        out.insert(QStringLiteral("jsdw"), r.jsdw);
        out.insert(QStringLiteral("Frq"), r.Frq);
        text(out, "sl", r.sl, -4);
        text(out, "zjjg", r.zjjg, -8);
        // Days default to 0 when the row has none, unlike sl and zjjg, which are left out.
        out.insert(QStringLiteral("ts"), r.ts.value_or(0));
        out.insert(QStringLiteral("fy"), generalText(RoundTo(r.fy, -2)));
        // ljfy is written only when non-zero, as a decimal value to 4 places, while fy is always
        // written as text.
        if (!r.ljfy.isZero())
            out.insert(QStringLiteral("ljfy"), QVariant::fromValue(RoundTo(r.ljfy, -4)));
        target.appendRow(out);
    }
}
