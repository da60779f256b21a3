#include "currentstock.h"

#include "fieldvalue.h"
#include "reportrows.h"
#include "stockrule.h"

#include <QHash>
#include <optional>

namespace
{

using MaybeFigure = std::optional<Decimal>;

MaybeFigure figure(const QVariant &v)
{
    return v.isNull() ? MaybeFigure() : MaybeFigure(fieldvalue::toDecimal(v));
}

QVariant cell(const MaybeFigure &f)
{
    return f ? QVariant::fromValue(*f) : QVariant();
}

// A sum that stays empty until a value is added, as SQL's sum() over empty values.
void add(MaybeFigure &sum, const MaybeFigure &value)
{
    if (value)
        sum = sum.value_or(Decimal()) + *value;
}

// The figures of `pieces` of one specification: the quantity in settlement units, exact; the
// weight in tonnes and the value as a window shows them (the weight to its kind's places, the
// value to the fen), so that a material's summary row reads the sum of its specifications'
// rows as the detail list shows them, and so does the detail's footer; empty where the
// catalogue leaves a factor empty.
struct Figures {
    MaybeFigure quantity, tonnes;
    Decimal value;
};

Figures figuresOf(const ResultSet &rows, int row, const Decimal &pieces)
{
    const MaybeFigure cs = figure(rows.value(row, QStringLiteral("cs")));
    const MaybeFigure zl = figure(rows.value(row, QStringLiteral("zl")));
    const Decimal price = figure(rows.value(row, QStringLiteral("cljz"))).value_or(Decimal());
    Figures f;
    if (cs)
        f.quantity = *cs * pieces;
    if (cs && zl)
        f.tonnes = reportrows::tonnesOf(*zl * *f.quantity);
    f.value = (cs.value_or(Decimal()) * pieces * price).rounded(2);
    return f;
}

ColumnInfo column(const ResultSet &rows, const char *name)
{
    return rows.columns.value(rows.columnIndex(QLatin1String(name)));
}

ColumnInfo decimalColumn(const char *name)
{
    return {QLatin1String(name), ColumnType::Decimal, 4, 0};
}

// The weight in tonnes, at the places it is held to.
ColumnInfo tonnesColumn()
{
    return {QStringLiteral("zl"), ColumnType::Decimal, reportrows::WeightScale, 0};
}

// Material names compare as the database groups them: letters without regard to case,
// trailing blanks ignored.
QString groupKey(const QVariant &text)
{
    QString s = text.toString();
    while (s.endsWith(u' '))
        s.chop(1);
    return s.toCaseFolded();
}

} // namespace

namespace currentstock
{

Statement summary(int warehouse)
{
    const QString sql =
        QStringLiteral("select clmc.clmc,jsdw,cljz,cs,zl,sum(ckkc.sl) as js "
                       "from clbz,(%1) ckkc,clmc "
                       "where ckkc.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                       "group by clmc.clmc,jsdw,cljz,cs,zl order by clmc.clmc,jsdw,cljz")
            .arg(StockRule().perSpecification());
    return {sql, {{QStringLiteral("ck_bh"), warehouse}}};
}

ResultSet summaryFigures(const ResultSet &pieces)
{
    ResultSet out;
    out.columns = {column(pieces, "clmc"), decimalColumn("sl"),   tonnesColumn(),
                   column(pieces, "jsdw"), decimalColumn("cljz"), decimalColumn("fy")};
    struct Row {
        QVariant clmc, jsdw;
        Decimal price;
        MaybeFigure quantity, tonnes;
        Decimal value;
    };
    QList<Row> rows;
    QHash<QString, qsizetype> byKey;
    for (int i = 0; i < pieces.rows.size(); ++i) {
        const QVariant clmc = pieces.value(i, QStringLiteral("clmc"));
        const QVariant jsdw = pieces.value(i, QStringLiteral("jsdw"));
        const QVariant price = pieces.value(i, QStringLiteral("cljz"));
        const QString key = groupKey(clmc) + u'\x1f' + groupKey(jsdw) + u'\x1f' +
                            (price.isNull() ? QStringLiteral("-")
                                            : fieldvalue::toDecimal(price).normalized().toString());
        auto at = byKey.constFind(key);
        if (at == byKey.constEnd()) {
            at = byKey.insert(key, rows.size());
            rows.append({clmc, jsdw, figure(price).value_or(Decimal()), {}, {}, {}});
        }
        Row &r = rows[*at];
        const Figures f =
            figuresOf(pieces, i, figure(pieces.value(i, QStringLiteral("js"))).value_or(Decimal()));
        add(r.quantity, f.quantity);
        add(r.tonnes, f.tonnes);
        r.value += f.value;
    }
    for (const Row &r : rows)
        out.rows.append({r.clmc, cell(r.quantity), cell(r.tonnes), r.jsdw,
                         QVariant::fromValue(r.price), QVariant::fromValue(r.value)});
    return out;
}

Statement detail(const DetailFilter &filter)
{
    const QString sql =
        QStringLiteral("select clmc.clmc,clgg,ckkc.sl as js,fldw,jsdw,cljz,cs,zl "
                       "from clbz,(%1) ckkc,clmc "
                       "where ckkc.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh%2 "
                       "order by clmc.clmc,clgg")
            .arg(StockRule().perSpecification(filter.hideZero),
                 filter.material != 0 ? QStringLiteral(" and clmc.cl_bh=:cl_bh") : QString());
    SqlParams params{{QStringLiteral("ck_bh"), filter.warehouse}};
    if (filter.material != 0)
        params.insert(QStringLiteral("cl_bh"), filter.material);
    return {sql, params};
}

ResultSet detailFigures(const ResultSet &pieces)
{
    ResultSet out;
    out.columns = {column(pieces, "clmc"), column(pieces, "clgg"), column(pieces, "js"),
                   decimalColumn("sl"),    tonnesColumn(),         column(pieces, "fldw"),
                   column(pieces, "jsdw"), decimalColumn("cljz"),  decimalColumn("fy")};
    for (int i = 0; i < pieces.rows.size(); ++i) {
        const QVariant js = pieces.value(i, QStringLiteral("js"));
        const Figures f = figuresOf(pieces, i, figure(js).value_or(Decimal()));
        out.rows.append({pieces.value(i, QStringLiteral("clmc")),
                         pieces.value(i, QStringLiteral("clgg")), js, cell(f.quantity),
                         cell(f.tonnes), pieces.value(i, QStringLiteral("fldw")),
                         pieces.value(i, QStringLiteral("jsdw")),
                         QVariant::fromValue(
                             figure(pieces.value(i, QStringLiteral("cljz"))).value_or(Decimal())),
                         QVariant::fromValue(f.value)});
    }
    return out;
}

} // namespace currentstock
