#include "movementquery.h"

#include "gbk.h"
#include "remoteconnection.h"
#include "rentvalues.h"

#include <algorithm>

using namespace rentvalues;

namespace
{

// One side of the movement: the bill tables and, in the form with movement types, the
// expression of the type.
struct BillRole {
    QString header;
    QString lines;
    QString type;
};

const QString byReturnKind = QStringLiteral(
    " (case when rq<:ksl_ksrq then '发料' else \n"
    " (case when dj_lx=0 then '收料'  when  dj_lx=1 then  '丢赔' when dj_lx=2 then '折算' "
    "else '其它' end)  end) as lx, ");

struct Roles {
    BillRole issue;
    BillRole ret;
};

Roles rolesOf(const MovementQuery::Options &o)
{
    using Side = MovementQuery::Side;
    if (o.side == Side::LeaseOut)
        return {
            {QStringLiteral("fldzz"), QStringLiteral("fldmxz"), QStringLiteral("'发料' as lx, ")},
            {QStringLiteral("sldzz"), QStringLiteral("sldmxz"), byReturnKind}};
    if (!o.withMovementTypes)
        return {{QStringLiteral("zrdzz"), QStringLiteral("zrdmxz"), QString()},
                {QStringLiteral("zrghdzz"), QStringLiteral("zrghdmxz"), QString()}};
    // With movement types a sublease turns the roles round: what is sent back to the supplier
    // goes out of stock, what is taken in comes in.
    return {
        {QStringLiteral("zrghdzz"), QStringLiteral("zrghdmxz"), QStringLiteral("'出库' as lx, ")},
        {QStringLiteral("zrdzz"), QStringLiteral("zrdmxz"),
         QStringLiteral(" (case when rq<:ksl_ksrq then '出库' else  '入库' end ) lx,")}};
}

// The lines are summed per specification, day and kind first, on ids alone; names, units
// and prices are joined to the few sums that remain. Sums of products would be binary
// floating point on SQLite, so the pieces are summed and the factor applied here, exactly;
// specifications of one name that share their text (or, without specification, every
// specification of the name) are merged again below, their rows lying next to each other.
QString buildSql(const MovementQuery::Options &o)
{
    const Roles roles = rolesOf(o);
    const bool typed = o.withMovementTypes;
    const QString lx = typed ? QStringLiteral(",lx") : QString();
    const QString spec = o.bySpecification ? QStringLiteral("clgg,") : QString();
    QString orderBy = o.order == MovementQuery::Order::NameFirst
                          ? QStringLiteral("clmc,rq,djlx") + lx
                          : QStringLiteral("rq,clmc,djlx") + lx;
    orderBy += QStringLiteral(",") + spec + QStringLiteral("jsdw,zjjg,cs");
    return QStringList{
        QStringLiteral("select clmc,jsdw,") + spec + QStringLiteral("rq,zjjg,djlx") + lx +
            QStringLiteral(",cs,fl,sl from ( "),
        QStringLiteral(" select clgg_bh,rq,djlx") + lx +
            QStringLiteral(",sum(coalesce(fl,0)) as fl,sum(coalesce(sl,0)) as sl from ( "),
        QStringLiteral(" select clgg_bh,0 as fl,sl,rq,djlx") + lx + QStringLiteral(" from ") +
            roles.ret.lines + QStringLiteral(" m,( "),
        QStringLiteral(" select (case when rq<:asl_ksrq then 1 else 2 end) as djlx,") +
            (typed ? roles.ret.type : QString()),
        QStringLiteral(" (case when rq<:bsl_ksrq then :csl_ksrq else rq end) as rq,dj_bh from ") +
            roles.ret.header + QStringLiteral(" where ht_bh=:sl_ht_bh and  rq<=:_sl_jssj ) z "),
        QStringLiteral(" where m.dj_bh=z.dj_bh "),
        QStringLiteral(" union all "),
        QStringLiteral(" select clgg_bh,sl as fl,0 as sl,rq,djlx") + lx + QStringLiteral(" from ") +
            roles.issue.lines + QStringLiteral(" m, "),
        QStringLiteral(" (select 1 as djlx, ") + (typed ? roles.issue.type : QString()),
        QStringLiteral(" (case when rq<:bfl_ksrq then :cfl_ksrq else rq  end) as rq,"),
        QStringLiteral(" dj_bh from ") + roles.issue.header +
            QStringLiteral(" where ht_bh=:fl_ht_bh and  rq<= :_fl_jssj)  z"),
        QStringLiteral(" where z.dj_bh=m.dj_bh) lines group by clgg_bh,rq,djlx") + lx +
            QStringLiteral(") dj,clbz,clmc,"),
        // A material holds one price per contract; of older duplicates the first row counts.
        QStringLiteral(" (select zjjg,cl_bh from zfbz where ht_bh=:_ht_bh and bh in "
                       "(select min(bh) from zfbz where ht_bh=:_ht_bh group by cl_bh)) zfbz "),
        QStringLiteral("  where clbz.clgg_bh=dj.clgg_bh and clbz.cl_bh=clmc.cl_bh and "
                       "clbz.cl_bh=zfbz.cl_bh "),
        QStringLiteral("  order by ") + orderBy,
    }
        .join(u'\n');
}

// The movement types are computed texts, which SQLite would order by code point (折算 before
// 收料); within one name, day and kind they are put in the company's order of text, GBK's
// order of these common characters being their pinyin order.
void orderTypes(QList<MovementRow> &rows)
{
    auto sameKey = [](const MovementRow &a, const MovementRow &b) {
        return a.rq == b.rq && a.djlx == b.djlx && collatedKey(a.clmc) == collatedKey(b.clmc);
    };
    for (auto first = rows.begin(); first != rows.end();) {
        auto last = std::find_if_not(first + 1, rows.end(),
                                     [&](const MovementRow &r) { return sameKey(*first, r); });
        std::stable_sort(first, last, [](const MovementRow &a, const MovementRow &b) {
            return gbk::encode(a.lx) < gbk::encode(b.lx);
        });
        first = last;
    }
}

bool sameGroup(const MovementRow &a, const MovementRow &b)
{
    return a.clmc == b.clmc && a.jsdw == b.jsdw && a.clgg == b.clgg && a.rq == b.rq &&
           a.zjjg == b.zjjg && a.djlx == b.djlx && a.lx == b.lx;
}

} // namespace

MovementQuery::MovementQuery(const Options &options) : m_options(options), m_sql(buildSql(options))
{
}

QList<MovementRow> MovementQuery::run(RemoteConnection &connection, int ht_bh, const QDate &start,
                                      const QDate &end) const
{
    SqlParams params{
        {QStringLiteral("asl_ksrq"), start},
        {QStringLiteral("bsl_ksrq"), start},
        {QStringLiteral("bfl_ksrq"), start},
        {QStringLiteral("csl_ksrq"), start.addDays(-1)},
        {QStringLiteral("cfl_ksrq"), start.addDays(-1)},
        {QStringLiteral("sl_ht_bh"), ht_bh},
        {QStringLiteral("fl_ht_bh"), ht_bh},
        {QStringLiteral("_ht_bh"), ht_bh},
        {QStringLiteral("_sl_jssj"), end},
        {QStringLiteral("_fl_jssj"), end},
    };
    if (m_options.withMovementTypes)
        params.insert(QStringLiteral("ksl_ksrq"), start);
    const ResultSet r = connection.query(m_sql, params);
    const int cClmc = r.columnIndex(QStringLiteral("clmc"));
    const int cJsdw = r.columnIndex(QStringLiteral("jsdw"));
    const int cClgg = r.columnIndex(QStringLiteral("clgg"));
    const int cRq = r.columnIndex(QStringLiteral("rq"));
    const int cZjjg = r.columnIndex(QStringLiteral("zjjg"));
    const int cDjlx = r.columnIndex(QStringLiteral("djlx"));
    const int cLx = r.columnIndex(QStringLiteral("lx"));
    const int cCs = r.columnIndex(QStringLiteral("cs"));
    const int cFl = r.columnIndex(QStringLiteral("fl"));
    const int cSl = r.columnIndex(QStringLiteral("sl"));
    QList<MovementRow> fetched;
    fetched.reserve(r.rows.size());
    for (const QVariantList &cells : r.rows) {
        MovementRow row;
        row.clmc = textOf(cells[cClmc]);
        row.jsdw = textOf(cells[cJsdw]);
        if (cClgg >= 0)
            row.clgg = textOf(cells[cClgg]);
        row.rq = dateOf(cells[cRq]);
        row.zjjg = decimalOf(cells[cZjjg], 7);
        row.djlx = intOf(cells[cDjlx]);
        if (cLx >= 0)
            row.lx = textOf(cells[cLx]);
        const Decimal cs = decimalOf(cells[cCs], 7);
        row.fl = cs * decimalOf(cells[cFl], 4);
        row.sl = cs * decimalOf(cells[cSl], 4);
        fetched.append(row);
    }
    if (m_options.withMovementTypes)
        orderTypes(fetched);
    QList<MovementRow> rows;
    rows.reserve(fetched.size());
    for (const MovementRow &row : fetched) {
        if (!rows.isEmpty() && sameGroup(rows.last(), row)) {
            rows.last().fl += row.fl;
            rows.last().sl += row.sl;
        } else {
            rows.append(row);
        }
    }
    return rows;
}
