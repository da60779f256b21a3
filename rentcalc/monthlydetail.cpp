/*
 * Splits a contract's costs into settlement cycles of whole calendar months, reading every monthly
 * amount from the THtzfjs ledger it owns. Calculate configures and runs the ledger once, then
 * walks cycles from the ledger's start date to the closing date, each starting the day after the
 * previous one ended. cycle sums the months of one cycle, and resultTable turns the rows into the
 * window's table. Every sum is rounded at each addition, so a total is the rounded sum of rounded
 * parts.
 */
#include "monthlydetail.h"

#include "clock.h"
#include "feeledgerarrears.h"
#include "latefeewalk.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "resultfields.h"

namespace
{

QDate firstOfMonth(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

// Each addition to four decimals, ties to even.
void add(Decimal &sum, const Decimal &amount)
{
    sum = (sum + amount).rounded(4);
}
void add(Decimal &sum, Money amount)
{
    add(sum, amount.toDecimal());
}

} // namespace

QString MonthlyDetailRow::Djssj() const
{
    return rentvalues::spanText(start, end);
}

MonthlyDetail::MonthlyDetail(RemoteConnection &connection, int raiseStartRule)
    : m_ledger(connection, raiseStartRule)
{
}

QList<DetailCategory> MonthlyDetail::loadCategories(RemoteConnection &connection)
{
    const ResultSet r = connection.query(
        QStringLiteral("select zflb,zflb.zflb_bh from zflx,zflb where zflx.zflb_bh=zflb.zflb_bh "
                       "group by zflb,zflb.zflb_bh order by zflb,zflb.zflb_bh"));
    QList<DetailCategory> out;
    for (const QVariantList &row : r.rows)
        out.append({row.value(1).toInt(), row.value(0).toString()});
    return out;
}

std::optional<int> MonthlyDetail::LoadContract(int ht_bh)
{
    // A key of 0 or less is refused before the ledger is asked.
    if (ht_bh <= 0 || !m_ledger.LoadContract(ht_bh))
        return std::nullopt;
    return m_ledger.GetSettleCycle();
}

std::optional<QString> MonthlyDetail::refusal(int cycleMonths)
{
    // Any length of 0 or less gets this message; positive lengths pass.
    if (cycleMonths <= 0)
        return QStringLiteral("对不起，你输入租费结算期数不能小于零！");
    return std::nullopt;
}

QList<MonthlyDetailRow> MonthlyDetail::Calculate(int cycleMonths, const QDate &closing,
                                                 const QList<DetailCategory> &categories)
{
    QList<MonthlyDetailRow> rows;
    if (refusal(cycleMonths))
        return rows;
    // These settings must come before m_ledger.Calculate, whose month amounts cycle then reads.
    m_ledger.SetDetailOptions(true, false);
    m_ledger.SetPeriod(Clock::today(), closing);
    m_ledger.SetStartFromFirstBill(true);
    m_ledger.SetIncludeStorage(false);
    m_ledger.SetMaterialTotals(false);
    m_ledger.Calculate();
    // An invalid ledger start gives no rows. Each cycle ends on or after its start, because its
    // end is the last day of a month at least as late as start's, cut at closing, which is not
    // before start. So s always moves forward.
    for (QDate s = m_ledger.GetStartDate(); s.isValid() && s <= closing;) {
        MonthlyDetailRow row = cycle(s, cycleMonths, closing, categories);
        // Cycles totalling 0 are left out but still advance the walk.
        if (!row.Dhj.isZero())
            rows.append(row);
        // For example, a start on the 15th with 2-month cycles ends on the last day of the next
        // month, and the next cycle starts on the following 1st.
        s = row.end.addDays(1);
    }
    return rows;
}

MonthlyDetailRow MonthlyDetail::cycle(const QDate &start, int cycleMonths, const QDate &closing,
                                      const QList<DetailCategory> &categories) const
{
    // months and terms give latefeewalk::monthRaise its view of the ledger, so the increase is
    // judged as in the late-fee walk.
    const LedgerMonths months(m_ledger);
    const latefeewalk::Terms terms = ledgerTerms(m_ledger);
    MonthlyDetailRow row;
    row.start = start;
    row.categories = QList<Decimal>(categories.size());
    QDate d = start;
    // Stops after cycleMonths months or at the first month whose judged day passes closing; the
    // month holding closing is counted whole.
    for (int i = 0; i < cycleMonths && d <= closing; ++i) {
        const int y = d.year(), m = d.month();
        add(row.Dzf, m_ledger.GetMonthRent(y, m));
        add(row.Dtzzf, latefeewalk::monthRaise(terms, months, {y, m, d}));
        add(row.Ddf, m_ledger.GetMonthBagFee(y, m));
        add(row.Dscf, m_ledger.GetMonthLoadingFee(y, m));
        add(row.Dxcf, m_ledger.GetMonthUnloadingFee(y, m));
        add(row.Dyf, m_ledger.GetMonthFreight(y, m));
        add(row.D_tp, m_ledger.GetMonthTradeB(y, m));
        add(row.D_ptf, m_ledger.GetMonthSuspension(y, m));
        for (qsizetype c = 0; c < categories.size(); ++c)
            add(row.categories[c], m_ledger.GetMonthLossByCategory(categories[c].zflb_bh, y, m));
        // Stepping from the month's 1st makes every later month judged by its 1st.
        d = firstOfMonth(d).addMonths(1);
    }
    // The end does not depend on how many months were counted: it is the last day of the
    // cycleMonths-th calendar month from start, cut at closing.
    row.end = std::min(firstOfMonth(start).addMonths(cycleMonths).addDays(-1), closing);
    for (const Decimal &sum :
         {row.Dzf, row.Dtzzf, row.Ddf, row.Dscf, row.Dxcf, row.Dyf, row.D_tp, row.D_ptf})
        add(row.Dhj, sum);
    for (const Decimal &sum : std::as_const(row.categories))
        add(row.Dhj, sum);
    return row;
}

ResultTable MonthlyDetail::resultTable(const QList<MonthlyDetailRow> &rows,
                                       const QList<DetailCategory> &categories)
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    // The declared columns must match the cell order below. Categories are declared after Dhj and
    // appended in that same order.
    t.declare({field("Djssj"), field("Dzf", Money), field("Dtzzf", Money), field("Ddf", Money),
               field("Dscf", Money), field("Dyf", Money), field("Dxcf", Money),
               field("D_tp", Money), field("D_ptf", Money), field("Dhj", Money)});
    for (const DetailCategory &c : categories)
        t.declare({{categoryField(c.zflb_bh), Money}});
    const auto cell = [](const Decimal &d) { return QVariant::fromValue(d); };
    // fen is applied only to the first four sums and rounds the cell, leaving the row's Decimal
    // values unchanged.
    const auto fen = [](const Decimal &d) { return QVariant::fromValue(d.rounded(2)); };
    for (const MonthlyDetailRow &r : rows) {
        QVariantList cells{r.Djssj(),   fen(r.Dzf),   fen(r.Dtzzf), fen(r.Ddf),    fen(r.Dscf),
                           cell(r.Dyf), cell(r.Dxcf), cell(r.D_tp), cell(r.D_ptf), cell(r.Dhj)};
        for (const Decimal &amount : r.categories)
            cells << cell(amount);
        t.rows.append(cells);
    }
    return t;
}
