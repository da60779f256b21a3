#include "specusagequeries.h"

#include "remoteconnection.h"
#include "rentvalues.h"

namespace
{

// A grouping's part of the statement and the column it adds, in the grid's order.
struct GroupPart {
    bool specusage::Grouping::*chosen;
    const char *select;
    const char *groupBy;
    const char *field;
};
const GroupPart groupParts[] = {
    {&specusage::Grouping::byDate, "dj.rq", "dj.rq", "rq"},
    {&specusage::Grouping::byBill, "dj.djbh", "dj.djbh", "djbh"},
    // A contract without a project still names its customer.
    {&specusage::Grouping::bySite, "khda.khqc || '(' || coalesce(htkzb.gcmc,'') || ')' as kh",
     "khda.khqc,htkzb.gcmc", "kh"},
};

// The bills of every kind that move the specification: out to customers and back to
// suppliers, in from customers and from suppliers, into storage and back out of it.
const char *const movements =
    "select z.ht_bh,z.fldzbh as djbh,z.rq,m.clgg_bh,m.sl as fl,0 as sl,0 as zc "
    "from fldzz z,fldmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.sldbh as djbh,z.rq,m.clgg_bh,0 as fl,m.sl as sl,0 as zc "
    "from sldzz z,sldmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zrghdbh as djbh,z.rq,m.clgg_bh,m.sl as fl,0 as sl,0 as zc "
    "from zrghdzz z,zrghdmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zrdbh as djbh,z.rq,m.clgg_bh,0 as fl,m.sl as sl,0 as zc "
    "from zrdzz z,zrdmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zcdbh as djbh,z.rq,m.clgg_bh,0 as fl,0 as sl,m.sl as zc "
    "from zcdzz z,zcdmxz m where m.dj_bh=z.dj_bh "
    "union all select z.ht_bh,z.zcthdbh as djbh,z.rq,m.clgg_bh,0 as fl,0 as sl,(0-m.sl) as zc "
    "from zcthdzz z,zcthdmxz m where m.dj_bh=z.dj_bh";

constexpr double PrintMargin = 20; // mm

} // namespace

namespace specusage
{

BoundStatement statement(const Grouping &grouping, int clggBh, QDate start, QDate end)
{
    QString select, group, order;
    for (const GroupPart &part : groupParts) {
        if (!(grouping.*part.chosen))
            continue;
        select += u',' + QLatin1String(part.select);
        group += u',' + QLatin1String(part.groupBy);
    }
    const QString sql =
        QStringLiteral("select sum(dj.fl) as fl,sum(dj.sl) as sl,sum(coalesce(dj.zc,0)) as zc,"
                       "sum(coalesce(dj.fl,0)-coalesce(dj.sl,0)) as zz%1 "
                       "from (%2) dj,htkzb,khda "
                       "where htkzb.zjs<>1 and htkzb.khdabh=khda.kh_bh and dj.ht_bh=htkzb.ht_bh "
                       "and dj.clgg_bh=:_clgg_bh and dj.rq>=:kssj and dj.rq<:jssj "
                       "group by dj.clgg_bh%3 order by dj.clgg_bh%3")
            .arg(select, QLatin1String(movements), group);
    return {sql,
            {{QStringLiteral("_clgg_bh"), clggBh},
             {QStringLiteral("kssj"), start},
             {QStringLiteral("jssj"), end.addDays(1)}}};
}

QStringList shownFields(const Grouping &grouping)
{
    QStringList fields;
    for (const GroupPart &part : groupParts)
        if (grouping.*part.chosen)
            fields << QLatin1String(part.field);
    return fields + QStringList{"fl", "sl", "zz", "zc"};
}

gridprint::Settings printSettings()
{
    gridprint::Settings s;
    s.paper = QStringLiteral("A4");
    s.landscape = false;
    s.marginTop = s.marginBottom = s.marginLeft = s.marginRight = PrintMargin;
    return s;
}

QString specificationList()
{
    return QStringLiteral("select clbz.clgg,clbz.clgg_bh,clmc.clmc,clmc.jsdw,"
                          "clmc.fldw,clmc.rzj from clbz,clmc "
                          "where clbz.cl_bh=clmc.cl_bh order by clbz.clgg_bh");
}

std::optional<QString> materialName(RemoteConnection &rado, int clggBh)
{
    const ResultSet rows =
        rado.query(QStringLiteral("select clmc.clmc,clbz.clgg from clbz,clmc "
                                  "where clbz.cl_bh=clmc.cl_bh and clbz.clgg_bh=:_clgg_bh"),
                   {{QStringLiteral("_clgg_bh"), clggBh}});
    if (rows.rows.isEmpty())
        return std::nullopt;
    return rentvalues::textOf(rows.rows.first().first()).trimmed();
}

} // namespace specusage
