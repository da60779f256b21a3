/*
 * Builds the contract loss statement as a cross table whose rows are dates and material names and
 * whose columns are charge types. readLayout reads the categories and types once, and layOut gives
 * the table those columns before build fills it. build must get the same Layout, because it maps
 * each value's type key through typeKeys to a column. The statement and figuresRead both take the
 * loss lines of return and storage bills from one shared query text.
 */
#include "lossstatement.h"

#include "billfigures.h"
#include "gbk.h"
#include "remoteconnection.h"
#include "rentvalues.h"

namespace lossstatement
{

namespace
{

// Material names are cut to this many GBK bytes before they reach the table.
constexpr int NameBytes = 20;

// The loss lines of the contract's return and storage bills of the period, whatever their
// kind.
const char *const lossLines =
    "select sz.rq,sm.clgg_bh,sm.xlbz_bh,sm.sl from sldxlclmx sm,"
    "(select rq,dj_bh from sldzz where ht_bh=:s_htbh and rq>=:sl_kssj and rq<:sl_jssj) sz "
    "where sm.dj_bh=sz.dj_bh "
    "union all "
    "select sz.rq,sm.clgg_bh,sm.xlbz_bh,sm.sl from zcdxlclmx sm,"
    "(select rq,dj_bh from zcdzz where ht_bh=:z_htbh and rq>=:zc_kssj and rq<:zc_jssj) sz "
    "where sm.dj_bh=sz.dj_bh";

} // namespace

// Each type's heading key is its row number in the query, so types become columns F_xl_0, F_xl_1
// and so on in category and position order, and typeKeys holds that type's bh at the same index. A
// new band starts on the first type and whenever the category key changes: categories A, A, B give
// bands 丢损材料 (2), A (2), B (1).
Layout readLayout(RemoteConnection &rado)
{
    const ResultSet types = rado.query(
        QStringLiteral("select zflb.zflb_bh,zflb.zflb,zflx.bh,zflx.zflx from zflb,zflx "
                       "where zflb.zflb_bh=zflx.zflb_bh order by zflb.zflb_bh,zflx.wz,zflx.bh"));
    Layout layout;
    layout.bands.append({QStringLiteral("丢损材料"), 2});
    QString category;
    for (int r = 0; r < types.rows.size(); ++r) {
        const QString key = rentvalues::textOf(types.value(r, QStringLiteral("zflb_bh")));
        if (layout.types.isEmpty() || key != category)
            layout.bands.append({rentvalues::textOf(types.value(r, QStringLiteral("zflb"))), 0});
        category = key;
        ++layout.bands.last().columns;
        layout.types.append(
            {QString::number(r), rentvalues::textOf(types.value(r, QStringLiteral("zflx")))});
        layout.typeKeys.append(
            rentvalues::decimalOf(types.value(r, QStringLiteral("bh")), 0).toInt64Truncated());
    }
    return layout;
}

void layOut(const Layout &layout, CrossTab &table)
{
    table.clear(true);
    table.addKeyColumns({});
    table.addTextColumn(QStringLiteral("_clmc"), QStringLiteral("材料名称"));
    table.addFamily(QStringLiteral("F_xl_"), layout.types, Figure::Quantity);
    table.setBands(layout.bands);
}

QStringList figuresRead()
{
    return billfigures::tablesReadBy(QLatin1String(lossLines));
}

void build(RemoteConnection &rado, const Layout &layout, int htBh, QDate start, QDate end,
           CrossTab &table)
{
    // The end date is moved one day on and compared with <, so bills of the whole last day count;
    // the same values are bound to both halves of the shared union.
    const ResultSet values =
        rado.query(QStringLiteral("select dj.rq,clmc.clmc,clmc.cl_bh,dj.xlbz_bh,sum(dj.sl) as sl "
                                  "from (%1) dj,clmc,clbz "
                                  "where dj.clgg_bh=clbz.clgg_bh and clbz.cl_bh=clmc.cl_bh "
                                  "group by dj.rq,clmc.clmc,clmc.cl_bh,dj.xlbz_bh "
                                  "order by dj.rq,clmc.clmc,clmc.cl_bh")
                       .arg(QLatin1String(lossLines)),
                   {{QStringLiteral("s_htbh"), htBh},
                    {QStringLiteral("z_htbh"), htBh},
                    {QStringLiteral("sl_kssj"), start},
                    {QStringLiteral("sl_jssj"), end.addDays(1)},
                    {QStringLiteral("zc_kssj"), start},
                    {QStringLiteral("zc_jssj"), end.addDays(1)}});
    // A row per date and material name id, in the statement's order (by name as the
    // database compares names): two names alike in their first 20 bytes keep rows of their
    // own, though both show the same cut name. The rows of one date and id come together.
    QString previous;
    QString row;
    for (int r = 0; r < values.rows.size(); ++r) {
        const QDate date = rentvalues::dateOf(values.value(r, QStringLiteral("rq")));
        const QString name = rentvalues::textOf(values.value(r, QStringLiteral("clmc")));
        const QString id = date.toString(Qt::ISODate) + u'|' +
                           rentvalues::textOf(values.value(r, QStringLiteral("cl_bh")));
        // A row keeps the index of its group's first result row, padded to nine digits so the keys
        // compare as text in number order: index 3 gives 000000003, which comes before 000000012.
        if (id != previous)
            row = QString::number(r).rightJustified(9, u'0');
        previous = id;
        table.setText(date, row, QStringLiteral("_clmc"), gbk::truncateToBytes(name, NameBytes));
        const qint64 type =
            rentvalues::decimalOf(values.value(r, QStringLiteral("xlbz_bh")), 0).toInt64Truncated();
        const int column = int(layout.typeKeys.indexOf(type));
        if (column >= 0)
            table.add(date, row, QStringLiteral("F_xl_") + QString::number(column),
                      rentvalues::decimalOf(values.value(r, QStringLiteral("sl")), 4));
    }
}

} // namespace lossstatement
