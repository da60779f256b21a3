/*
 * Builds the SQL of the four team statements and reshapes the rows they return. Work lines come
 * from a union over the member bill tables, filtered to the team's column (`zxd` or `xld`) and the
 * period. The fee statements price those lines with the team contract's standards in `nblwfybz`
 * and append the team's rewards and penalties from `fkd`. Work rows are marked `part` 0 and reward
 * rows `part` 1, so the rewards sort last, and shape() tells the two apart by that mark.
 * statement() picks the SQL by kind, figureScopes() names what each statement sums, and shape()
 * cuts texts, merges the loading fee rows and computes the 小计.
 */
#include "teamstatements.h"

#include "fieldvalue.h"
#include "internalaccounts.h"
#include "reportrows.h"

#include <QHash>

namespace
{

using Kind = teamstatements::Kind;
using Member = StockRule::UnionMember;
using Test = StockRule::HeaderTest;

// The `lb` codes of the union's lines: the SQL shows 2 as 上车 and 3 as 卸车, and matches them to a
// standard's `fy_lb`.
enum Work { LoadingWork = 2, UnloadingWork = 3 };

// Where a contract holds two standards of one material and fee item, the one with the lowest
// `bh` prices the work, so it is never paid twice.
const char *const firstStandard = "f.bh=(select min(g.bh) from nblwfybz g where "
                                  "g.nbht_bh=f.nbht_bh and g.cl_bh=f.cl_bh and g.fy_lb=f.fy_lb)";

// The lines a statement reads: of the bills the loading team loaded or unloaded, or the repair
// lines the repair team worked, in the period.
const char *const loadingLines = "h.zxd=:{p}zxd and {period}";
// The placeholders are left for StockRule to fill for each member of the union.
const char *const repairLines = "m.xld=:{p}xld and {period}";

// Wraps unionOf with the loading members and their filter. An empty groupBy leaves the lines
// ungrouped.
QString loadingUnion(const QString &select, const QString &groupBy = QString())
{
    return StockRule::unionOf(teamstatements::loadingMembers(),
                              {select, QLatin1String(loadingLines), groupBy});
}

QString repairUnion(const QString &select, const QString &groupBy = QString())
{
    return StockRule::unionOf(teamstatements::repairMembers(),
                              {select, QLatin1String(repairLines), groupBy});
}

// The team column's parameter is bound to the contract number in `c.team`, and the period
// parameters to `c.start` and `c.end`, for every member of the union.
SqlParams memberParams(const QList<Member> &members, const QString &team,
                       const teamstatements::Conditions &c)
{
    SqlParams params = StockRule::unionParams(members, {{team, c.team}});
    params.insert(StockRule::unionPeriod(members, c.start, c.end));
    return params;
}

// The team's rewards and penalties of the period: those of its labour contract as a team's.
internalaccounts::Documents teamRewards(const teamstatements::Conditions &c)
{
    return internalaccounts::rewardsOf(c.team, internalaccounts::teamRole, {c.start, c.end});
}

QString rewardsOf(const QString &columns, const teamstatements::Conditions &c)
{
    // Columns must match the work select in number and order, since this is appended by union all.
    // `fk` carries the reward's key, so rewards of one day sort in bill order.
    return QStringLiteral("select 1 as part,%1,fkd.rq,fkd.pzh,fkd.dj_bh as fk from fkd where %2")
        .arg(columns, teamRewards(c).where(QStringLiteral("fkd")));
}

void bindRewards(SqlParams &params, const teamstatements::Conditions &c)
{
    params.insert(teamRewards(c).params);
}

// One row per bill line, with its material name and size joined through `clgg_bh`. `lb` becomes
// the text of its kind. The line key `line` keeps a bill's lines in their own order.
BoundStatement loadingList(const teamstatements::Conditions &c)
{
    return {QStringLiteral(
                "select dj.rq,dj.djbh,(case when dj.lb=2 then '上车' when dj.lb=3 then '卸车' "
                "else ' ' end) as lb,clmc.clmc,clbz.clgg,dj.sl,clmc.fldw,clmc.jsdw,clbz.cs,"
                "clbz.zl,dj.clgg_bh from (%1) dj cross join clbz cross join clmc where "
                "clbz.cl_bh=clmc.cl_bh and dj.clgg_bh=clbz.clgg_bh "
                "order by dj.rq,dj.djbh,dj.lb,dj.line")
                .arg(loadingUnion(QStringLiteral(
                    "h.rq,{number} as djbh,{kind} as lb,m.clgg_bh,m.sl,m.bh as line"))),
            memberParams(teamstatements::loadingMembers(), QStringLiteral("zxd"), c)};
}

// Pieces are summed per material, kind and factor; shape() takes the products exactly.
BoundStatement loadingFees(const teamstatements::Conditions &c)
{
    // Binds the union's team and period, the contract whose standards price the work, and the
    // reward filter.
    SqlParams params = memberParams(teamstatements::loadingMembers(), QStringLiteral("zxd"), c);
    params.insert(QStringLiteral("_nbht_bh"), c.team);
    bindRewards(params, c);
    // The inner select sums the pieces of each material, kind and factor `cs`. The cross join with
    // `nblwfybz`, filtered by material, kind and contract, drops any work that has no standard.
    // `hj` is 0 here and is filled by shapeLoadingFees.
    return {
        QStringLiteral(
            "select 0 as part,clmc.clmc,clmc.jsdw,clmc.fldw,zdj.cl_bh,zdj.lb as fy_lb,"
            "(case when zdj.lb=2 then '上车费' when zdj.lb=3 then '卸车费' else ' ' end) "
            "as lb,zdj.cs,zdj.js,coalesce(f.fybz,0) as fybz,coalesce(f.js_fybz,0) as js_fybz,"
            "0 as hj,null as rq,'' as pzh,0 as fk from (select clbz.cl_bh,dj.lb,clbz.cs,"
            "sum(coalesce(dj.sl,0)) as js from (%1) dj cross join clbz where "
            "clbz.clgg_bh=dj.clgg_bh group by clbz.cl_bh,dj.lb,clbz.cs) zdj "
            "cross join clmc cross join nblwfybz f where clmc.cl_bh=zdj.cl_bh and "
            "f.cl_bh=zdj.cl_bh and f.fy_lb=zdj.lb and f.nbht_bh=:_nbht_bh and %2 "
            "union all %3 order by part,clmc,cl_bh,fy_lb,cs,rq,fk")
            .arg(loadingUnion(QStringLiteral("{kind} as lb,m.clgg_bh,m.sl")),
                 QLatin1String(firstStandard),
                 rewardsOf(
                     QStringLiteral(
                         "'' as clmc,' ' as jsdw,' ' as fldw,0 as cl_bh,0 as fy_lb,fkd.fkyy as lb,"
                         "0 as cs,0 as js,0 as fybz,0 as js_fybz,fkd.fkje as hj"),
                     c)),
        params};
}

// The repair lines of the period summed per material name and repair type, with the fee
// standard, the material, the type and the standard's unit.
QString pricedRepairs(const QString &columns, const QString &lineColumns, const QString &grouping)
{
    // `lineColumns` (with a trailing comma) both selects and groups by date and bill number in the
    // list. When it is empty, lines are summed across bills and the union reads no date or number.
    // The fee standard and the repair type are inner joins, so an unpriced line drops out; the
    // unit is a left join, so a standard without one still shows.
    return QStringLiteral("select %1 from (select %2clbz.cl_bh,dj.xlbz_bh as lx_bh,"
                          "sum(dj.sl) as sl from (%3) dj cross join clbz where "
                          "clbz.clgg_bh=dj.clgg_bh group by %4clbz.cl_bh,dj.xlbz_bh) z "
                          "join nblwfybz f on f.cl_bh=z.cl_bh and f.fy_lb=z.lx_bh and "
                          "f.nbht_bh=:_xld and %5 join clmc on clmc.cl_bh=z.cl_bh "
                          "join zflx on zflx.bh=z.lx_bh left join dw on dw.bh=f.dw_bh")
        .arg(columns, lineColumns,
             repairUnion(lineColumns.isEmpty()
                             ? QStringLiteral("m.clgg_bh,m.xlbz_bh,m.sl")
                             : QStringLiteral("h.rq,{number} as djbh,m.clgg_bh,m.xlbz_bh,m.sl")),
             grouping, QLatin1String(firstStandard));
}

BoundStatement repairList(const teamstatements::Conditions &c)
{
    SqlParams params = memberParams(teamstatements::repairMembers(), QStringLiteral("xld"), c);
    params.insert(QStringLiteral("_xld"), c.team);
    // The same prefix is passed as select and grouping, so each bill's lines stay on their own
    // row.
    return {pricedRepairs(QStringLiteral("z.rq,z.djbh,clmc.clmc,zflx.zflx,z.sl,dw.dwmc"),
                          QStringLiteral("dj.rq,dj.djbh,"), QStringLiteral("dj.rq,dj.djbh,")) +
                QStringLiteral(" order by z.rq,z.djbh,clmc.clmc,z.cl_bh,z.lx_bh"),
            params};
}

BoundStatement repairFees(const teamstatements::Conditions &c)
{
    SqlParams params = memberParams(teamstatements::repairMembers(), QStringLiteral("xld"), c);
    params.insert(QStringLiteral("_xld"), c.team);
    bindRewards(params, c);
    // Only the per-unit price `js_fybz` prices repairs. `hj` is left 0 for shapeRepairFees.
    return {QStringLiteral("%1 union all %2 order by part,clmc,cl_bh,lx_bh,rq,fk")
                .arg(pricedRepairs(QStringLiteral("0 as part,clmc.clmc,zflx.zflx,z.sl,dw.dwmc,"
                                                  "coalesce(f.js_fybz,0) as fybz,0 as hj,z.cl_bh,"
                                                  "z.lx_bh,null as rq,'' as pzh,0 as fk"),
                                   QString(), QString()),
                     rewardsOf(QStringLiteral("'' as clmc,fkd.fkyy as zflx,0 as sl,' ' as dwmc,"
                                              "0 as fybz,fkd.fkje as hj,0 as cl_bh,0 as lx_bh"),
                               c)),
            params};
}

Decimal decimalAt(const ResultSet &rows, int row, const char *column)
{
    return fieldvalue::toDecimal(rows.value(row, QLatin1String(column)));
}

void setCell(ResultSet &rows, int row, const char *column, const QVariant &value)
{
    // Writes through the column's index found by name; the row and column must exist.
    rows.rows[row][rows.columnIndex(QLatin1String(column))] = value;
}

void setDecimal(ResultSet &rows, const char *column, int scale)
{
    // Changes only the column's description to a decimal with `scale` places, so the values it
    // holds should be Decimal.
    ColumnInfo &info = rows.columns[rows.columnIndex(QLatin1String(column))];
    info.type = ColumnType::Decimal;
    info.scale = scale;
}

// Reward rows: the label in `clmc`, made from the voucher number and the date.
void labelRewards(ResultSet &rows)
{
    // Reward rows (`part` 1) get their label in place of the empty material name. Work rows are
    // left as they are.
    for (int r = 0; r < rows.rows.size(); ++r)
        if (fieldvalue::toInteger(rows.value(r, QStringLiteral("part"))) == 1)
            setCell(rows, r, "clmc",
                    teamstatements::rewardLabel(rows.value(r, QStringLiteral("pzh")).toString(),
                                                rows.value(r, QStringLiteral("rq")).toDate()));
}

// Shared by the loading list and the loading fee statement, which show the same three texts.
const QList<reportrows::TextSize> loadingSizes{{"clmc", 30}, {"jsdw", 30}, {"fldw", 30}};

// The rows of one material and kind, one per factor, become one: `js` the pieces, `sl` the
// exact sum of pieces × factor, `hj` = `fybz` × `js` + `sl` × `js_fybz` to four decimals.
void shapeLoadingFees(ResultSet &rows)
{
    // `cs` is reused as the quantity column `sl`: each row's factor is replaced by pieces ×
    // factor. The loop works on copies, so `rows.rows` stays unchanged until merged replaces it.
    reportrows::cutTexts(rows, loadingSizes);
    const auto column = [&rows](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    const int part = column("part"), material = column("cl_bh"), kind = column("fy_lb");
    const int js = column("js"), sl = column("cs");
    rows.columns[sl] = {QStringLiteral("sl"), ColumnType::Decimal, 4, 0};
    QList<QVariantList> merged;
    // Maps a work row's material and kind to its index in merged. Reward rows never enter it, so
    // each reward stays on its own row.
    QHash<std::pair<qint64, qint64>, int> at; // a material and kind among the merged rows
    for (QVariantList row : rows.rows) {
        const Decimal pieces = fieldvalue::toDecimal(row[js]);
        // For example, 10 pieces of factor 1.5 give `sl` 15. A reward row has 0 pieces and factor
        // 0, so it gets 0.
        row[sl] = QVariant::fromValue(pieces * fieldvalue::toDecimal(row[sl]));
        const std::pair<qint64, qint64> key{fieldvalue::toInteger(row[material]),
                                            fieldvalue::toInteger(row[kind])};
        const bool work = fieldvalue::toInteger(row[part]) == 0;
        // A second factor of the same material and kind adds to the first row. For example, 10
        // pieces × 1.5 and 4 pieces × 2 give `js` 14 and `sl` 23. The prices are taken from the
        // first row; the SQL priced every factor of a key by the same lowest-`bh` standard, so
        // they agree.
        if (work && at.contains(key)) {
            QVariantList &into = merged[at.value(key)];
            for (int c : {js, sl})
                into[c] = QVariant::fromValue(fieldvalue::toDecimal(into[c]) +
                                              fieldvalue::toDecimal(row[c]));
            continue;
        }
        if (work)
            at.insert(key, int(merged.size()));
        merged << row;
    }
    rows.rows = merged;
    setDecimal(rows, "js", 4);
    setDecimal(rows, "hj", 4);
    for (int r = 0; r < rows.rows.size(); ++r) {
        // Reward rows keep their amount `fkje` from the SQL.
        if (fieldvalue::toInteger(rows.rows[r][part]) == 1)
            continue;
        const Decimal hj = decimalAt(rows, r, "fybz") * decimalAt(rows, r, "js") +
                           decimalAt(rows, r, "sl") * decimalAt(rows, r, "js_fybz");
        // For example, `fybz` 0.5 and `js_fybz` 0.2 on 14 pieces and 23 units give 7 + 4.6 = 11.6.
        setCell(rows, r, "hj", QVariant::fromValue(hj.rounded(4)));
    }
    labelRewards(rows);
}

void shapeRepairFees(ResultSet &rows)
{
    reportrows::cutTexts(rows, {{"clmc", 30}, {"zflx", 60}, {"dwmc", 50}});
    setDecimal(rows, "hj", 4);
    // Only work rows get an amount from quantity and price; reward rows keep `fkje`.
    for (int r = 0; r < rows.rows.size(); ++r)
        if (fieldvalue::toInteger(rows.value(r, QStringLiteral("part"))) == 0)
            setCell(rows, r, "hj",
                    QVariant::fromValue(reportrows::rowAmount(decimalAt(rows, r, "sl"),
                                                              decimalAt(rows, r, "fybz"))));
    labelRewards(rows);
}

} // namespace

namespace teamstatements
{

const QList<Member> &loadingMembers()
{
    // The transfer tables `dbdzz`/`dbdmxz` are read twice: by `_ab_` as loading work and by `_bb_`
    // as unloading work, with different header tests.
    static const QList<Member> members{
        {"_FL_", "fldzz", "fldmxz", "fldzbh", LoadingWork, Test::Every},
        {"_cs_", "csdzz", "csdmxz", "csdbh", LoadingWork, Test::Every},
        {"_th_", "zcthdzz", "zcthdmxz", "zcthdbh", LoadingWork, Test::Every},
        {"_gh_", "zrghdzz", "zrghdmxz", "zrghdbh", LoadingWork, Test::Every},
        {"_ab_", "dbdzz", "dbdmxz", "dbdbh", LoadingWork, Test::TransferOut},
        {"_sl_", "sldzz", "sldmxz", "sldbh", UnloadingWork, Test::Every},
        {"_zc_", "zcdzz", "zcdmxz", "zcdbh", UnloadingWork, Test::Every},
        {"_gm_", "gmrkd", "gmrkdmxz", "rkdbh", UnloadingWork, Test::Every},
        {"_zr_", "zrdzz", "zrdmxz", "zrdbh", UnloadingWork, Test::Every},
        {"_bb_", "dbdzz", "dbdmxz", "dbdbh", UnloadingWork, Test::TransferIn},
    };
    return members;
}

const QList<Member> &repairMembers()
{
    // Repair members give no work kind or header test; repair lines carry their type in `xlbz_bh`
    // instead.
    static const QList<Member> members{
        {"_sl_", "sldzz", "sldxlclmx", "sldbh"},
        {"_zc_", "zcdzz", "zcdxlclmx", "zcdbh"},
        {"_zr_", "zrdzz", "zrdxlclmx", "zrdbh"},
    };
    return members;
}

QString teamsSql(Team team)
{
    // A loading team is a contract with `ht_lx` 2, a repair team one with `ht_lx` 1.
    return team == Team::Loading
               ? QStringLiteral("select * from nblwhtzl where ht_lx=2 order by nbht_bh")
               : QStringLiteral("select * from nblwhtzl where ht_lx=1 order by nbht_bh");
}

BoundStatement statement(Kind kind, const Conditions &conditions)
{
    switch (kind) {
    case Kind::LoadingList:
        return loadingList(conditions);
    case Kind::LoadingFees:
        return loadingFees(conditions);
    case Kind::RepairList:
        return repairList(conditions);
    case Kind::RepairFees:
        // RepairFees breaks out so that every path ends in a return; any value outside the enum
        // also gets the repair fee statement.
        break;
    }
    return repairFees(conditions);
}

QList<billfigures::Scope> figureScopes(Kind kind, const Conditions &conditions)
{
    // The list and fee statements of one team kind read the same members and the same team column.
    const bool loading = kind == Kind::LoadingList || kind == Kind::LoadingFees;
    const QList<Member> &members = loading ? loadingMembers() : repairMembers();
    billfigures::Scope lines;
    lines.params =
        memberParams(members, loading ? QStringLiteral("zxd") : QStringLiteral("xld"), conditions);
    // A table two members read (a transfer out and in) is read where either reads it; of its
    // lines, only the pieces (`m.sl`) are summed.
    for (const Member &m : members) {
        // Each lines table's pieces are listed once, judged by whether the table already has a row
        // condition, while every member's condition is still added.
        if (!lines.rows.contains(m.lines))
            lines.tables << m.lines + QStringLiteral(".sl");
        lines.alsoRead(m.lines, StockRule::memberCondition(
                                    m, QLatin1String(loading ? loadingLines : repairLines)));
    }
    // A list reads no prices or rewards, so its lines scope is all it sums.
    if (kind == Kind::LoadingList || kind == Kind::RepairList)
        return {lines};
    lines.tables << QStringLiteral("fkd");
    // The rewards are filtered as the statement filters them, with `h` as the table's alias here.
    lines.rows.insert(QStringLiteral("fkd"), teamRewards(conditions).where(QStringLiteral("h")));
    bindRewards(lines.params, conditions);
    // The work is priced by the team's own contract, whose standards are one document: the
    // loading by the piece and by the unit, the repairs by the unit alone.
    QStringList prices{QStringLiteral("nblwfybz.js_fybz")};
    if (loading)
        prices << QStringLiteral("nblwfybz.fybz");
    // The price scope is bound to the team's own contract.
    return {lines, billfigures::Scope{prices, 0, 0, conditions.team}};
}

void shape(Kind kind, ResultSet &rows)
{
    switch (kind) {
    case Kind::LoadingList:
        reportrows::cutTexts(rows, loadingSizes);
        reportrows::addColumn(rows, QStringLiteral("sl_cs"), 4, [&rows](int r) {
            // Whole pieces × factor, to four places. For example, 3.4 pieces round to 3, and with
            // factor 1.5 that gives 4.5.
            return decimalAt(rows, r, "sl").rounded(0) * decimalAt(rows, r, "cs");
        });
        return;
    case Kind::LoadingFees:
        shapeLoadingFees(rows);
        return;
    case Kind::RepairList:
        reportrows::cutTexts(rows, {{"clmc", 30}, {"zflx", 50}, {"dwmc", 50}});
        return;
    case Kind::RepairFees:
        shapeRepairFees(rows);
        return;
    }
}

QString rewardLabel(const QString &voucher, QDate date)
{
    // Year, month and day are written unpadded, and the voucher number is trimmed of spaces.
    return QStringLiteral("%1(%2/%3/%4)")
        .arg(voucher.trimmed(), QString::number(date.year()), QString::number(date.month()),
             QString::number(date.day()));
}

QString teamCaption(Team team)
{
    return team == Team::Loading ? QStringLiteral("装卸队") : QStringLiteral("修理队");
}

QString noTeam(Team team)
{
    return team == Team::Loading ? QStringLiteral("对不起，你没有输入装卸队！")
                                 : QStringLiteral("对不起，你没有输入修理队！");
}

QString teamVariable(Team team)
{
    // Unlike teamCaption, the repair team's report variable is 内部修理队.
    return team == Team::Loading ? QStringLiteral("装卸队") : QStringLiteral("内部修理队");
}

} // namespace teamstatements
