#include "specusagequeries.h"

#include "remoteconnection.h"
#include "rentvalues.h"
#include "stockrule.h"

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

// The column of the statement a bill kind's lines go to: `fl` out, `sl` back, `zc` stored.
enum MovementColumn { Out = 1, Back = 2, StoredIn = 3, StoredOut = 4 };

// The bills that move the specification to or from a contract, of every bill kind `dj_lx` and
// each by its bill date: out to customers and back to suppliers, in from customers and from
// suppliers, into storage and back out of it.
QList<StockRule::UnionMember> movementMembers()
{
    const StockRule rule;
    const std::pair<const char *, MovementColumn> kinds[] = {
        {"fl", Out}, {"sl", Back}, {"gh", Out}, {"zr", Back}, {"zc", StoredIn}, {"th", StoredOut}};
    QList<StockRule::UnionMember> members;
    for (const auto &[movement, column] : kinds) {
        const StockRule::Member &m = rule.member(QLatin1String(movement));
        members.append({QString(), m.header, m.lines, m.number, column});
    }
    return members;
}

QString movements()
{
    return StockRule::unionOf(
        movementMembers(),
        {QStringLiteral("h.ht_bh,{number} as djbh,h.rq,m.clgg_bh,"
                        "case {kind} when 1 then m.sl else 0 end as fl,"
                        "case {kind} when 2 then m.sl else 0 end as sl,"
                        "case {kind} when 3 then m.sl when 4 then 0-m.sl else 0 end as zc"),
         QString()});
}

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
            .arg(select, movements(), group);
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
