/*
 * Builds the SQL of the warehouse stock summaries and shapes the rows they return. Each report is
 * a pair of functions. The first is a statement whose select nests per-specification columns,
 * either from StockRule or from holding branches built here, and joins clbz and clmc for names and
 * factors. The second is a shape function that the caller runs on those rows; it reads columns by
 * name. The database sums pieces only. The shape steps multiply by the factor exactly, cut texts
 * and append derived columns such as the closing stock `qm`, its value `fy` and the own holding
 * `zy_*`, and each new column can read the ones added before it.
 */
#include "stocksummaries.h"

#include "fieldvalue.h"
#include "rentvalues.h"
#include "reportrows.h"
#include "stockrule.h"

namespace stocksummaries
{

namespace
{

using reportrows::FactorScale;
using reportrows::PiecesScale;

// Into the warehouse: the closing stock adds these movements and takes away the others.
const QStringList incoming{"gm", "sl", "tr", "zc", "zr", "sy"};

SqlParams periodParams(const Period &p)
{
    // For a period ending on day D, `jsrq` binds D+1, and every query written here compares
    // `rq<:jsrq` rather than `<=`.
    return {{"ck_bh", p.warehouse}, {"ksrq", p.start}, {"jsrq", p.end.addDays(1)}};
}

// The opening stock `kc` and the period's movements per specification, as the stock movement
// summary (材料进出汇总表) counts them: issue
// bills by `clrq`, sublease-in bills of every kind, returns and storage returns of kind 0.
QString movementsPerSpecification()
{
    StockRule rule;
    // Only the zrdzz header is widened to every kind; the other headers keep the rule's own kind
    // conditions.
    rule.countEveryKind(QStringLiteral("zrdzz"));
    // The opening stock dated before `ksrq` and the period's movements are joined into one branch
    // list. That list becomes one row per specification, which the callers wrap as the subquery
    // `s` or `ckkc`.
    return StockRule::columnsPerSpecification(
        rule.stock(QStringLiteral("kc"), StockRule::Dates::BeforeStart) + rule.movements());
}

// Builds the aggregate list of the outer select. For example, `s` with {kc, gm} gives `sum(s.kc)
// as kc,sum(s.gm) as gm`. Each sum keeps its column's name so that the shape steps find it under
// that name.
QString sums(const QString &from, const QStringList &columns)
{
    QStringList out;
    for (const QString &c : columns)
        out << QStringLiteral("sum(%1.%2) as %2").arg(from, c);
    return out.join(u',');
}

// Reads one cell as a Decimal held to `scale` places: pieces by default, FactorScale for factors
// and values, or the sum of both for products.
Decimal cell(const ResultSet &rows, int row, const QString &column, int scale = PiecesScale)
{
    return rentvalues::decimalOf(rows.value(row, column), scale);
}

// The closing stock of a row from its opening stock and movements, each read by `read`.
Decimal closing(const std::function<Decimal(const QString &)> &read)
{
    Decimal qm = read(QStringLiteral("kc"));
    // Every movement but `kc` is added when it is in `incoming` and subtracted otherwise. Example:
    // kc 100, gm 20, sl 10, fl 30 and the rest 0 give 100 + 20 + 10 − 30 = 100.
    for (const QString &c : movementColumns())
        if (c != u"kc")
            qm += incoming.contains(c) ? read(c) : -read(c);
    return qm;
}

// The holdings per specification: stock by the current stock's rule, and the material out on
// rent, in sublease and in storage on contracts not finally settled, and moved away.
QString holdingsPerSpecification()
{
    using B = StockRule::Branch;
    // Every specification with a line in the warehouse has a row, also when no line counts.
    QList<B> branches = StockRule().stock(QStringLiteral("kc"), StockRule::Dates::Every, true);
    // A second rule, widened to every kind on sldzz, zrdzz and zcthdzz, supplies the members of
    // the hand-built branches below; the stock branches above keep a default StockRule.
    StockRule every;
    for (const char *header : {"sldzz", "zrdzz", "zcthdzz"})
        every.countEveryKind(QLatin1String(header));
    const auto m = [&every](const char *movement) { return every.member(QLatin1String(movement)); };
    const QString zr = QStringLiteral("zr"), zc = QStringLiteral("zc"),
                  zczc = QStringLiteral("zczc"), tb = QStringLiteral("tb");
    // Each pair nets two movements into one holding column, one with −1 and one with +1: zr from
    // zr and gh, zc from fl and sl, zczc from zc and th, tb from tc and tr. The tb pair leaves the
    // remaining branch fields at their defaults.
    branches << B{m("zr"), -1, zr, StockRule::Dates::Every, true}
             << B{m("gh"), +1, zr, StockRule::Dates::Every, true}
             << B{m("fl"), +1, zc, StockRule::Dates::Every, true}
             << B{m("sl"), -1, zc, StockRule::Dates::Every, true}
             << B{m("zc"), +1, zczc, StockRule::Dates::Every, true}
             << B{m("th"), -1, zczc, StockRule::Dates::Every, true} << B{m("tc"), +1, tb}
             << B{m("tr"), -1, tb};
    return StockRule::columnsPerSpecification(branches);
}

// The holding columns that assetDetail selects and assetSummary sums; ownHolding reads all five of
// them.
const QStringList holdingColumns{"zr", "zc", "zczc", "tb", "kc"};

// What the material holds of its own: out on rent, in sublease, moved away and in stock, less
// the customers' material in storage.
Decimal ownHolding(const std::function<Decimal(const QString &)> &read)
{
    // Example: zc 50, zr 20, tb 5, kc 100 and zczc 10 give 50 + 20 + 5 + 100 − 10 = 165.
    return read(QStringLiteral("zc")) + read(QStringLiteral("zr")) + read(QStringLiteral("tb")) +
           read(QStringLiteral("kc")) - read(QStringLiteral("zczc"));
}

} // namespace

Decimal wholePieces(const Decimal &pieces)
{
    return pieces.rounded(0);
}

const QStringList &movementColumns()
{
    // This order sets the order of the summed columns, of the `F_` columns and of the terms in
    // movementDetail's having clause. `kc` must stay first, because its term there is written
    // without a sign.
    static const QStringList columns{"kc", "gm", "sl", "zr", "zc", "tr",
                                     "fl", "cs", "gh", "th", "tc", "sy"};
    return columns;
}

// Groups by name, settlement unit, unit value and factor, so a name whose specifications have two
// factors comes back as two rows before shapeMovementSummary takes the products with `xs`.
BoundStatement movementSummary(const Period &period)
{
    // Pieces per factor: the products are taken exactly when the rows are shaped.
    const QString sql =
        QStringLiteral("select clmc.clmc,clmc.jsdw,%1,clmc.cljz,clbz.cs as xs from (%2) s,clbz,"
                       "clmc where clbz.clgg_bh=s.clgg_bh and clmc.cl_bh=clbz.cl_bh "
                       "group by clmc.clmc,clmc.jsdw,clmc.cljz,clbz.cs "
                       "order by clmc.clmc,clmc.jsdw,clmc.cljz,clbz.cs")
            .arg(sums(QStringLiteral("s"), movementColumns()), movementsPerSpecification());
    return {sql, periodParams(period)};
}

void shapeMovementSummary(ResultSet &rows)
{
    // Runs before the derived columns, which read the movement columns at PiecesScale +
    // FactorScale, the places of a pieces × factor product.
    reportrows::sumByFactor(rows, movementColumns(), QStringLiteral("xs"));
    reportrows::cutTexts(rows, {{"clmc", 30}, {"jsdw", 30}});
    const int scale = PiecesScale + FactorScale;
    // Each row's closing stock is also kept here, so that `fy` takes it by row index instead of
    // reading the new column back.
    QList<Decimal> qm;
    reportrows::addColumn(rows, QStringLiteral("qm"), scale, [&](int r) {
        qm << closing([&](const QString &c) { return cell(rows, r, c, scale); });
        return qm.last();
    });
    // The value is held at MaxScale so the product is not cut: qm 12.5 × cljz 3.2 gives 40.
    reportrows::addColumn(rows, QStringLiteral("fy"), Decimal::MaxScale, [&](int r) {
        return qm[r] * cell(rows, r, QStringLiteral("cljz"), FactorScale);
    });
}

BoundStatement movementDetail(const DetailFilter &filter)
{
    // Mirrors closing() in SQL: the terms read
    // `ckkc.kc+ckkc.gm+ckkc.sl+ckkc.zr+ckkc.zc+ckkc.tr-ckkc.fl-…+ckkc.sy`, and the having clause
    // sums them to drop specifications whose closing pieces are zero.
    QStringList closingTerms;
    for (const QString &c : movementColumns())
        closingTerms << (c == u"kc"             ? QString()
                         : incoming.contains(c) ? QStringLiteral("+")
                                                : QStringLiteral("-")) +
                            QStringLiteral("ckkc.") + c;
    // The material condition and the having clause are spliced in only when asked for; with
    // neither, `%3` and `%4` take empty strings.
    const QString sql =
        QStringLiteral("select clmc.clmc,clbz.clgg,clmc.fldw,clmc.jsdw,clbz.cs as ss,%1,"
                       "coalesce(clmc.cljz,0) as cljz from (%2) ckkc,clbz,clmc "
                       "where clbz.clgg_bh=ckkc.clgg_bh and clmc.cl_bh=clbz.cl_bh%3 "
                       "group by clmc.clmc,clbz.clgg,clmc.fldw,clmc.jsdw,clbz.cs,clmc.cljz%4 "
                       "order by clmc.clmc,clbz.clgg")
            .arg(sums(QStringLiteral("ckkc"), movementColumns()), movementsPerSpecification(),
                 filter.material ? QStringLiteral(" and clbz.cl_bh=:cl_bh") : QString(),
                 filter.hideZero
                     ? QStringLiteral(" having sum(%1)<>0").arg(closingTerms.join(QString()))
                     : QString());
    SqlParams params = periodParams(filter.period);
    // Material 0 adds neither the condition nor the `cl_bh` parameter.
    if (filter.material)
        params.insert(QStringLiteral("cl_bh"), filter.material);
    return {sql, params};
}

void shapeMovementDetail(ResultSet &rows)
{
    reportrows::cutTexts(rows, {{"clmc", 30}, {"clgg", 30}, {"fldw", 30}, {"jsdw", 30}});
    // Each movement is rounded to whole pieces before it is multiplied or netted, so `qm` can
    // differ from the unrounded sum: kc 10.4 and gm 0.4 give qm 10, not 10.8.
    const auto whole = [&](int r, const QString &c) { return wholePieces(cell(rows, r, c)); };
    const auto factor = [&](int r) { return cell(rows, r, QStringLiteral("ss"), FactorScale); };
    const int scale = FactorScale;
    for (const QString &c : movementColumns())
        reportrows::addColumn(rows, QStringLiteral("F_") + c, scale,
                              [&](int r) { return whole(r, c) * factor(r); });
    // `qm` must be added before `F_qm`, which reads it back at scale 0, and `F_qm` must come
    // before `fy`.
    reportrows::addColumn(rows, QStringLiteral("qm"), 0, [&](int r) {
        return closing([&](const QString &c) { return whole(r, c); });
    });
    reportrows::addColumn(rows, QStringLiteral("F_qm"), scale, [&](int r) {
        return cell(rows, r, QStringLiteral("qm"), 0) * factor(r);
    });
    reportrows::addColumn(rows, QStringLiteral("fy"), Decimal::MaxScale, [&](int r) {
        return cell(rows, r, QStringLiteral("F_qm"), scale) *
               cell(rows, r, QStringLiteral("cljz"), FactorScale);
    });
}

BoundStatement assetDetail(int warehouse)
{
    // There is no period because holdings are as of now, so only the warehouse is bound.
    const QString sql =
        QStringLiteral("select clmc.clmc,clbz.clgg,s.zr,s.zc,s.zczc,s.tb,s.kc,clbz.cs,clmc.fldw,"
                       "clmc.jsdw,clbz.zl from (%1) s,clbz,clmc where clbz.clgg_bh=s.clgg_bh and "
                       "clmc.cl_bh=clbz.cl_bh order by clmc.clmc,clbz.clgg")
            .arg(holdingsPerSpecification());
    return {sql, {{"ck_bh", warehouse}}};
}

void shapeAssetDetail(ResultSet &rows)
{
    reportrows::cutTexts(rows, {{"clmc", 30}, {"clgg", 30}, {"fldw", 30}, {"jsdw", 30}});
    const auto whole = [&](int r, const QString &c) { return wholePieces(cell(rows, r, c)); };
    const auto factor = [&](int r) { return cell(rows, r, QStringLiteral("cs"), FactorScale); };
    // Adds zr_sl, zc_sl, zczc_sl, tb_sl and kc_sl, each being whole pieces × the factor `cs`.
    for (const QString &c : holdingColumns)
        reportrows::addColumn(rows, c + QStringLiteral("_sl"), FactorScale,
                              [&](int r) { return whole(r, c) * factor(r); });
    // The own holding is counted in whole pieces first, and `zy_sl` then multiplies that count by
    // the factor, so it equals zc_sl + zr_sl + tb_sl + kc_sl − zczc_sl.
    reportrows::addColumn(rows, QStringLiteral("zy_js"), 0, [&](int r) {
        return ownHolding([&](const QString &c) { return whole(r, c); });
    });
    reportrows::addColumn(rows, QStringLiteral("zy_sl"), FactorScale, [&](int r) {
        return cell(rows, r, QStringLiteral("zy_js"), 0) * factor(r);
    });
}

// Grouped by name, both units and factor; shapeAssetSummary then takes the products with the
// factor `cs`.
BoundStatement assetSummary(int warehouse)
{
    const QString sql =
        QStringLiteral("select clmc.clmc,clmc.fldw,clmc.jsdw,%1,clbz.cs from (%2) s,clbz,clmc "
                       "where clbz.clgg_bh=s.clgg_bh and clmc.cl_bh=clbz.cl_bh "
                       "group by clmc.clmc,clmc.fldw,clmc.jsdw,clbz.cs "
                       "order by clmc.clmc,clmc.fldw,clmc.jsdw,clbz.cs")
            .arg(sums(QStringLiteral("s"), holdingColumns), holdingsPerSpecification());
    return {sql, {{"ck_bh", warehouse}}};
}

void shapeAssetSummary(ResultSet &rows)
{
    reportrows::sumByFactor(rows, holdingColumns, QStringLiteral("cs"));
    reportrows::cutTexts(rows, {{"clmc", 30}, {"fldw", 30}, {"jsdw", 30}});
    // Unlike the detail report, the own holding here comes from the unrounded sums, at the places
    // of a pieces × factor product.
    reportrows::addColumn(rows, QStringLiteral("zy_sl"), PiecesScale + FactorScale, [&](int r) {
        return ownHolding(
            [&](const QString &c) { return cell(rows, r, c, PiecesScale + FactorScale); });
    });
}

// `%1` appears in the select, the group and the order, so when grouping per bill the bill number
// and date lead all three. Grouping also by `m.clgg_bh` keeps apart specifications whose texts
// coincide.
BoundStatement stockCountDifferences(const Period &period, bool perBill)
{
    const QString bill = perBill ? QStringLiteral("z.pcdbh,z.rq,") : QString();
    const QString sql =
        QStringLiteral("select %1clmc.clmc,clbz.clgg,clmc.fldw,clmc.jsdw,clbz.cs,"
                       "sum(m.sy_sl) as js from pcdzz z,pcdmxz m,clbz,clmc "
                       "where z.ck_bh=:ck_bh and z.rq>=:ksrq and z.rq<:jsrq and m.dj_bh=z.dj_bh "
                       "and clbz.clgg_bh=m.clgg_bh and clmc.cl_bh=clbz.cl_bh "
                       "group by %1m.clgg_bh,clmc.clmc,clbz.clgg,clmc.fldw,clmc.jsdw,clbz.cs "
                       "order by %1clmc.clmc,clbz.clgg,m.clgg_bh")
            .arg(bill);
    return {sql, periodParams(period)};
}

void shapeStockCountDifferences(ResultSet &rows)
{
    reportrows::cutTexts(rows, {{"clmc", 30}, {"clgg", 30}, {"fldw", 30}, {"jsdw", 30}});
    // Only the per-bill statement selects `pcdbh`.
    if (rows.columnIndex(QStringLiteral("pcdbh")) >= 0)
        reportrows::cutTexts(rows, {{"pcdbh", 15}});
    // Example: js 12.6 with cs 0.5 gives 13 × 0.5 = 6.5.
    reportrows::addColumn(rows, QStringLiteral("hj"), FactorScale, [&](int r) {
        return wholePieces(cell(rows, r, QStringLiteral("js"))) *
               cell(rows, r, QStringLiteral("cs"), FactorScale);
    });
}

// `header` and `lines` are spliced in as table names. Each row holds one price of one
// specification, so amounts can be taken per row.
BoundStatement tradeSummary(const TradeTables &tables, const Period &period)
{
    // Pieces per factor, weight and price: the products are taken exactly when the rows are
    // shaped. Empty pieces add nothing.
    const QString sql =
        QStringLiteral("select clmc.clmc,clmc.jsdw,clbz.cs,clbz.zl,m.dj,"
                       "sum(coalesce(m.sl,0)) as sl from %1 g,%2 m,clbz,clmc "
                       "where g.dj_bh=m.dj_bh and clbz.clgg_bh=m.clgg_bh and "
                       "clmc.cl_bh=clbz.cl_bh and g.ck_bh=:ck_bh and g.rq>=:ksrq and g.rq<:jsrq "
                       "group by clmc.clmc,clmc.jsdw,clbz.cs,clbz.zl,m.dj "
                       "order by clmc.clmc,clmc.jsdw,clbz.cs,clbz.zl,m.dj")
            .arg(QLatin1String(tables.header), QLatin1String(tables.lines));
    return {sql, periodParams(period)};
}

void shapeTradeSummary(ResultSet &rows)
{
    ResultSet out;
    out.columns = {{QStringLiteral("clmc"), ColumnType::Text, 0, 0},
                   {QStringLiteral("jsdw"), ColumnType::Text, 0, 0},
                   {QStringLiteral("sl"), ColumnType::Decimal, PiecesScale + FactorScale, 0},
                   {QStringLiteral("je"), ColumnType::Decimal, Decimal::MaxScale, 0},
                   {QStringLiteral("zl"), ColumnType::Decimal, reportrows::WeightScale, 0}};
    // The statement orders by name and unit, so rows of one name and unit arrive together and fold
    // into the last output row.
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QVariant name = rows.value(r, QStringLiteral("clmc"));
        const QVariant unit = rows.value(r, QStringLiteral("jsdw"));
        // Example: sl 5 at cs 2 and dj 10 gives quantity 10 and amount 100. A following row of the
        // same name and unit with sl 1, cs 3 and dj 10 adds 3 and 30.
        const Decimal quantity =
            cell(rows, r, QStringLiteral("sl")) * cell(rows, r, QStringLiteral("cs"), FactorScale);
        const Decimal amount = quantity * cell(rows, r, QStringLiteral("dj"), FactorScale);
        const Decimal kilograms = quantity * cell(rows, r, QStringLiteral("zl"), FactorScale);
        // Name and unit are compared as key texts, so the match follows fieldvalue::keyText rather
        // than the raw values.
        const bool joined = !out.rows.isEmpty() &&
                            fieldvalue::keyText(out.rows.last()[0]) == fieldvalue::keyText(name) &&
                            fieldvalue::keyText(out.rows.last()[1]) == fieldvalue::keyText(unit);
        if (!joined) {
            out.rows.append(QVariantList{name, unit, QVariant::fromValue(quantity),
                                         QVariant::fromValue(amount),
                                         QVariant::fromValue(kilograms)});
            continue;
        }
        QVariantList &last = out.rows.last();
        last[2] = QVariant::fromValue(last[2].value<Decimal>() + quantity);
        last[3] = QVariant::fromValue(last[3].value<Decimal>() + amount);
        last[4] = QVariant::fromValue(last[4].value<Decimal>() + kilograms);
    }
    // A material's weight is its lines' kilograms summed exactly, in tonnes held to the places
    // a weight shows.
    for (QVariantList &row : out.rows)
        row[4] = QVariant::fromValue(reportrows::tonnesOf(row[4].value<Decimal>()));
    reportrows::cutTexts(out, {{"clmc", 36}, {"jsdw", 30}});
    // The result replaces the input, and only the five columns declared above remain.
    rows = out;
}

} // namespace stocksummaries
