/*
 * Builds the by-name batch rent statement. movements reads the contract's issue and return lines,
 * or a sublease's, in one SQL query, moves issue days by the issue offset, applies the factor and
 * merges rows that fall on one day. buildRows passes these rows to batchsettlement to build the
 * chain, settle it and total the rent. ListToRows then copies the settled list into rounded
 * BatchRow values, and summarize runs last. resultTable renders those rows under the declared
 * fields, and clearResult empties both the rows and the batch list.
 */
#include "htzfjs_zfqdc.h"

#include "gbk.h"
#include "remoteconnection.h"
#include "rentvalues.h"
#include "resultfields.h"

#include <algorithm>

using namespace rentvalues;

const DayCountTable THtzfjs_zfqdC::dayCountTable{{
    {0, 1},  // 0: d2 - d1
    {1, 0},  // 1: d2 - d1
    {-1, 0}, // 2: d2 - d1 + 2
    {1, 1},  // 3: d2 - d1 - 1
    {0, 1},  // 4: d2 - d1
}};

namespace
{

EngineTraits byNameTraits()
{
    EngineTraits t;
    t.templateNumber = 808841;
    t.dataSetName = QStringLiteral("按材料名称料结算");
    t.header = HeaderVariant::Base;
    t.days = THtzfjs_zfqdC::dayCountTable;
    t.repeat = SettleMode::Repeat::ApplyAlways;
    // Its summary prices the losses and repairs.
    t.reads = {.lossPrices = true};
    return t;
}

// The bills of each side: issues and returns of a lease-out contract; on a sublease the
// material sent back takes the issue place and the material received the return place.
struct Sides {
    const char *issueHeader;
    const char *issueLines;
    const char *returnHeader;
    const char *returnLines;
};

// Each entry gives the header and line tables for issues and then returns, in the order the Sides
// fields take them.
constexpr Sides leaseSides{"fldzz", "fldmxz", "sldzz", "sldmxz"};
constexpr Sides subleaseSides{"zrghdzz", "zrghdmxz", "zrdzz", "zrdmxz"};

// Lines are summed per specification, day, kind and side on ids alone; the factor is
// applied here, exactly. The issue offset moves an issue's day here too (`side` 1), as
// dates are not added to in SQL; rows that land on one day are merged below.
QString movementSql(const Sides &s)
{
    // Return lines are side 2. A return whose bill date is before the return fold is kind 1,
    // otherwise kind 2, and its date is lifted to the period start. Issue lines are side 1 and
    // always kind 1; their quantity fills fl and their sl is 0. Issue dates before the issue fold
    // are set to the fold. With start 1 Mar and issue offset 1 the fold is 28 Feb, so a 10 Feb
    // issue becomes 28 Feb here and 1 Mar after the offset in movements. The zfbz subquery keeps
    // each cl_bh's row with the lowest bh, giving one price per material.
    return QStringList{
        QStringLiteral("select clmc,rq,zjjg,djlx,side,cs,fl,sl from ( "),
        QStringLiteral(" select clgg_bh,rq,djlx,side,sum(coalesce(fl,0)) as fl,"
                       "sum(coalesce(sl,0)) as sl from ( "),
        QStringLiteral(" select clgg_bh,0 as fl,sl,rq,djlx,2 as side from %1 m,( ")
            .arg(QLatin1StringView(s.returnLines)),
        QStringLiteral(" select (case when rq<:asl_ksrq then 1 else 2 end) as djlx,"),
        QStringLiteral(" (case when rq<:bsl_ksrq then :csl_ksrq else rq end) as rq,dj_bh "
                       "from %1 where ht_bh=:sl_ht_bh and  rq<=:_sl_jssj ) z ")
            .arg(QLatin1StringView(s.returnHeader)),
        QStringLiteral(" where m.dj_bh=z.dj_bh "),
        QStringLiteral(" union all "),
        QStringLiteral(" select clgg_bh,sl as fl,0 as sl,rq,djlx,1 as side from %1 m, ")
            .arg(QLatin1StringView(s.issueLines)),
        QStringLiteral(" (select 1 as djlx, "),
        QStringLiteral(" (case when rq<:bfl_ksrq then :cfl_ksrq else rq  end) as rq,"),
        QStringLiteral(" dj_bh from %1 where ht_bh=:fl_ht_bh and  rq<= :_fl_jssj)  z")
            .arg(QLatin1StringView(s.issueHeader)),
        QStringLiteral(" where z.dj_bh=m.dj_bh) lines group by clgg_bh,rq,djlx,side) dj,"
                       "clbz,clmc,"),
        QStringLiteral(" (select zjjg,cl_bh from zfbz where ht_bh=:_ht_bh and bh in "
                       "(select min(bh) from zfbz where ht_bh=:_ht_bh group by cl_bh)) zfbz "),
        QStringLiteral("  where clbz.clgg_bh=dj.clgg_bh and clbz.cl_bh=clmc.cl_bh and "
                       "clbz.cl_bh=zfbz.cl_bh "),
        QStringLiteral("  order by clmc,rq,djlx,side,cs"),
    }
        .join(u'\n');
}

// Within each material name (the rows of a name lie together, in the database's order of
// names), the rows by day and kind, one row per day, kind and price.
QList<MovementRow> mergedByDay(QList<MovementRow> rows)
{
    // A stable sort keeps the query's side and cs order among rows of one day and kind.
    auto byDay = [](const MovementRow &a, const MovementRow &b) {
        return std::tie(a.rq, a.djlx) < std::tie(b.rq, b.djlx);
    };
    QList<MovementRow> out;
    // find_if ends a run at the first row of another name, so one name's rows must lie together;
    // the query's order by clmc ensures this.
    for (auto from = rows.begin(); from != rows.end();) {
        auto to = std::find_if(from, rows.end(),
                               [&](const MovementRow &r) { return r.clmc != from->clmc; });
        // The sort is needed because the offset can move an issue of the 5th to the 6th while it
        // still sits before the returns of the 5th.
        std::stable_sort(from, to, byDay);
        for (auto r = from; r != to; ++r) {
            // Only the last appended row is compared, so a row merges only with an equal-keyed row
            // that follows it directly after the sort.
            if (!out.isEmpty() && out.last().clmc == r->clmc && out.last().rq == r->rq &&
                out.last().djlx == r->djlx && out.last().zjjg == r->zjjg) {
                out.last().fl += r->fl;
                out.last().sl += r->sl;
            } else {
                out.append(*r);
            }
        }
        from = to;
    }
    return out;
}

// A zero quantity gives no value, so the statement shows an empty cell instead of 0.
std::optional<Decimal> quantity(const Decimal &q)
{
    return q.isZero() ? std::nullopt : std::optional<Decimal>(RoundTo(q, -4));
}

} // namespace

THtzfjs_zfqdC::THtzfjs_zfqdC(RemoteConnection &connection)
    : ChargedStatement(connection, byNameTraits())
{
}

void THtzfjs_zfqdC::clearResult()
{
    m_rows.clear();
    // The loop has no step of its own; it ends only when DeleteCurrent leaves the list at Eof.
    for (m_list.First(); !m_list.Eof();)
        m_list.DeleteCurrent();
}

QList<MovementRow> THtzfjs_zfqdC::movements(bool sublease) const
{
    const DayOffsets adj = dayOffsets();
    const QDate start = startDate();
    // The issue fold lies one issue offset before the start, so an early issue set to the fold
    // lands back on the start once the offset is added in the loop below.
    const QDate issueFold = start.addDays(-adj.issue);
    // Returns dated before the return fold count as kind 1 and are dated at the start itself.
    const QDate returnFold = start.addDays(-adj.ret);
    const SqlParams params{
        {QStringLiteral("asl_ksrq"), returnFold}, {QStringLiteral("bsl_ksrq"), returnFold},
        {QStringLiteral("csl_ksrq"), start},      {QStringLiteral("bfl_ksrq"), issueFold},
        {QStringLiteral("cfl_ksrq"), issueFold},  {QStringLiteral("sl_ht_bh"), contract()},
        {QStringLiteral("fl_ht_bh"), contract()}, {QStringLiteral("_ht_bh"), contract()},
        {QStringLiteral("_sl_jssj"), endDate()},  {QStringLiteral("_fl_jssj"), endDate()},
    };
    const ResultSet r =
        connection().query(movementSql(sublease ? subleaseSides : leaseSides), params);
    QList<MovementRow> rows;
    rows.reserve(r.rows.size());
    for (const QVariantList &cells : r.rows) {
        MovementRow row;
        row.clmc = textOf(cells[0]);
        // Only side-1 rows, the issues, get the issue offset; returns keep their query date.
        const bool issueSide = intOf(cells[4]) == 1;
        row.rq = dateOf(cells[1]).addDays(issueSide ? adj.issue : 0);
        row.zjjg = decimalOf(cells[2], 7);
        row.djlx = intOf(cells[3]);
        const Decimal cs = decimalOf(cells[5], 7);
        // cs scales both quantities here, so the query sums unscaled quantities per cs.
        row.fl = cs * decimalOf(cells[6], 4);
        row.sl = cs * decimalOf(cells[7], 4);
        rows.append(row);
    }
    return mergedByDay(rows);
}

void THtzfjs_zfqdC::buildRows(bool sublease)
{
    const batchsettlement::Period period{startDate(), endDate(), dayOffsets()};
    // settle works on the chain built from this calculation's movements, and the rent total is
    // read only after settling, so the calls must stay in this order.
    batchsettlement::buildChain(m_list, movements(sublease), period);
    batchsettlement::settle(m_list, period, deductRentOnExcessReturn() == 1);
    addRent(batchsettlement::rentTotal(m_list));
    ListToRows();
    summarize();
}

void THtzfjs_zfqdC::ListToRows()
{
    // The records are walked through their next links until a null one. Each name is cut to 30 GBK
    // bytes, the price is rounded to 8 places and the amount to 2.
    for (const Tzfqd_c *r = m_list.firstRecord(); r; r = r->next) {
        m_rows.append({gbk::truncateToBytes(r->_clmc, 30), quantity(r->_flsl), quantity(r->_slsl),
                       r->_ts, RoundTo(r->_zjjg, -8), RoundTo(r->_fy, -2), quantity(r->_zcsl),
                       r->_slrq, r->_flrq, r->_zcrq, r->s_flrq, r->s_zcrq, r->s_slrq});
    }
}

ResultTable THtzfjs_zfqdC::resultTable() const
{
    ResultTable t;
    using namespace resultfield;
    using enum Figure;
    // Fifteen fields are declared; the row values below must follow the same order, and flag and
    // dj_lx are always filled with null.
    t.declare({field("_clmc"), field("_flsl", Quantity), field("_slsl", Quantity),
               field("_ts", Days), dayRent("_zjjg"), field("_fy", Money), field("_zcsl", Quantity),
               field("_slrq", Date), field("_flrq", Date), field("_zcrq", Date), field("s_flrq"),
               field("s_zcrq"), field("s_slrq"), field("flag"), field("dj_lx")});
    t.rows.reserve(m_rows.size());
    for (const BatchRow &r : m_rows) {
        t.rows.append({r._clmc, orNull(r._flsl), orNull(r._slsl), r._ts,
                       QVariant::fromValue(r._zjjg), QVariant::fromValue(r._fy), orNull(r._zcsl),
                       r._slrq, r._flrq, r._zcrq, r.s_flrq, r.s_zcrq, r.s_slrq, QVariant(),
                       QVariant()});
    }
    return t;
}

void THtzfjs_zfqdC::CopyResultTo(ResultTarget &target) const
{
    copyRows(resultTable(), target);
}
