/*
 * Turns the by-specification batch movements of a contract and period into statement rows. It
 * prices those rows through the engine's priceLease only for a lease-out contract, then shows them
 * as a result table and as copied rows. Calculate in the shared frame calls buildRows, which fills
 * the rows, the rent total and the remark. resultTable and CopyResultTo only read those rows, so
 * both are empty until a calculation has run.
 */
#include "specbatchstatement.h"

#include "htcf_js.h"
#include "rentvalues.h"
#include "resultfields.h"

using namespace rentvalues;

// Indexed by the day-count rule that SetSettleMode receives; each pair holds the issue-day offset,
// then the return-day offset.
const DayCountTable SpecBatchStatement::dayCountTable{{
    {0, 0},  // 0 "算头不算尾"
    {1, -1}, // 1 "算尾不算头"
    {0, -1}, // 2 "算头又算尾"
    {1, 0},  // 3 "头尾都不算"
    {0, 1},  // 4 "算头又算尾又另加1天"
}};

namespace
{

EngineTraits bySpecificationTraits()
{
    EngineTraits t;
    t.templateNumber = 808831;
    t.dataSetName = QStringLiteral("按材料规格结算");
    t.days = SpecBatchStatement::dayCountTable;
    t.repeat = SettleMode::Repeat::ApplyAlways;
    // fillReport then leaves the "工程地址" variable unset for this template.
    t.reportsProjectAddress = false;
    // Its remark prices the losses and repairs.
    t.reads = {.lossPrices = true};
    return t;
}

// An invalid date becomes a null cell, which copyRows leaves out of the row.
QVariant dateOrNull(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// An absent value and a zero count alike, so neither writes a quantity.
bool nonZero(const std::optional<Decimal> &value)
{
    return value && !value->isZero();
}

} // namespace

SpecBatchStatement::SpecBatchStatement(RemoteConnection &connection, bool pieceUnits)
    : StatementEngine(connection, bySpecificationTraits()), m_pieceUnits(pieceUnits)
{
}

// The rent is added before RoundFees, so rentTotal and the summary built from it keep the
// unrounded sum of the row amounts.
void SpecBatchStatement::buildRows(bool sublease)
{
    const specbatches::Period period{startDate(), endDate(), dayOffsets()};
    const auto movements = specbatches::read(connection(), contract(), period, sublease);
    if (sublease) {
        m_rows = specbatches::subleaseRows(movements, period);
    } else {
        m_rows = specbatches::leaseRows(movements, period);
        priceLease(m_rows);
    }
    addRent(specbatches::rentTotal(m_rows));
    RoundFees();
    setRemark(THtcf_js::summaryOf(connection(), contract(), contractType(), startDate(), endDate(),
                                  rentTotal()));
}

ResultTable SpecBatchStatement::resultTable() const
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    t.declare({field("clmc"), field("clgg"), field("flrq", Date), field("flsl", Quantity),
               field("slrq", Date), field("slsl", Quantity), field("jsrq", Date),
               field("fssl", Quantity), dayRent("zjjg"), field("hj", Quantity), field("ts", Days),
               field("fy", Money), factor("cs")});
    // The two piece-unit fields come last. Each row gets two null cells for them so its cells stay
    // in step with the fields, and shownTable then fills them from the values CopyResultTo writes.
    if (m_pieceUnits)
        t.declare({field("slslms", Quantity), field("flslms", Quantity)});
    t.rows.reserve(m_rows.size());
    for (const SpecBatchRow &r : m_rows) {
        QVariantList cells{r.clmc,
                           r.clgg,
                           dateOrNull(r.flrq),
                           orNull(r.flsl),
                           dateOrNull(r.slrq),
                           orNull(r.slsl),
                           dateOrNull(r.jsrq),
                           orNull(r.fssl),
                           orNull(r.zjjg),
                           orNull(r.hj),
                           r.ts ? QVariant(*r.ts) : QVariant(),
                           orNull(r.fy),
                           orNull(r.cs)};
        if (m_pieceUnits)
            cells << QVariant() << QVariant();
        t.rows.append(cells);
    }
    return t;
}

void SpecBatchStatement::CopyResultTo(ResultTarget &target) const
{
    for (const SpecBatchRow &r : m_rows) {
        QVariantMap out;
        out.insert(QStringLiteral("clmc"), r.clmc);
        out.insert(QStringLiteral("clgg"), r.clgg);
        // A row without a factor gives 0 settlement units.
        const Decimal cs = r.cs.value_or(Decimal());
        // The date is written whenever it is valid, even with no quantity, and the quantity only
        // when present and not 0, to 4 decimals. With piece units it also writes the settlement
        // units as factor times quantity, e.g. 3 pieces at factor 1.5 give 4.5.
        auto pieces = [&](const char *field, const char *units, const QDate &date,
                          const char *dateField, const std::optional<Decimal> &q) {
            if (date.isValid())
                out.insert(QString::fromLatin1(dateField), date);
            if (!nonZero(q))
                return;
            out.insert(QString::fromLatin1(field), QVariant::fromValue(RoundTo(*q, -4)));
            if (m_pieceUnits && units)
                out.insert(QString::fromLatin1(units), QVariant::fromValue(RoundTo(cs * *q, -4)));
        };
        pieces("flsl", "flslms", r.flrq, "flrq", r.flsl);
        pieces("slsl", "slslms", r.slrq, "slrq", r.slsl);
        // The settled quantity has no units field, so nullptr skips it.
        pieces("fssl", nullptr, r.jsrq, "jsrq", r.fssl);
        // Unlike the quantities, an absent price, unit count, day count or amount is written as 0
        // rather than left out.
        out.insert(QStringLiteral("zjjg"),
                   QVariant::fromValue(RoundTo(r.zjjg.value_or(Decimal()), -8)));
        out.insert(QStringLiteral("hj"),
                   QVariant::fromValue(RoundTo(r.hj.value_or(Decimal()), -5)));
        out.insert(QStringLiteral("ts"), r.ts.value_or(0));
        out.insert(QStringLiteral("fy"),
                   QVariant::fromValue(RoundTo(r.fy.value_or(Decimal()), -2)));
        target.appendRow(out);
    }
}
