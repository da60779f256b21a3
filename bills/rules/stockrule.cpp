#include "stockrule.h"

#include <QStringList>

#include <algorithm>

#include <stdexcept>

QString StockRule::headerTest(HeaderTest test)
{
    switch (test) {
    case HeaderTest::KindZero:
        return QStringLiteral("h.dj_lx=0");
    case HeaderTest::TransferOut:
        return QStringLiteral("h.db_lx=1");
    case HeaderTest::TransferIn:
        return QStringLiteral("h.db_lx=2");
    case HeaderTest::Every:
        break;
    }
    return {};
}

namespace
{

// The condition a member's bills pass, on the header aliased `h`: its header test, and for a
// member leaving one bill out, that bill's key; empty for every bill.
QString memberTest(const StockRule::Member &m)
{
    QStringList tests;
    if (const QString t = StockRule::headerTest(m.test); !t.isEmpty())
        tests << t;
    if (m.leavesOutBill)
        tests << QStringLiteral("h.dj_bh<>:left_out");
    return tests.join(QStringLiteral(" and "));
}

QString condition(const QString &test)
{
    return test.isEmpty() ? test : QStringLiteral(" and ") + test;
}

QString headerCondition(const StockRule::Member &m)
{
    return condition(memberTest(m));
}

QString signedSum(const StockRule::Member &m)
{
    const QString sum = QStringLiteral("sum(m.%1)").arg(m.quantity);
    return m.sign < 0 ? QStringLiteral("(0-%1)").arg(sum) : sum;
}

QString signedPieces(const StockRule::Member &m)
{
    const QString quantity = QStringLiteral("m.") + m.quantity;
    return m.sign < 0 ? QStringLiteral("0-") + quantity : quantity;
}

// The members of one line table per specification: their signed pieces `sl`, the lines they
// stand for, `n`, and those of them with pieces, `nsl`. Only the lines of the warehouse's own
// bills that pass a member's test are summed, so that another warehouse's figure, also one that
// is no number (which no subtraction takes out again), never reaches its stock; a line without
// a bill, or whose bill's warehouse or kind is empty, does not count.
//
// A member alone in its table tests each line's bill key against the set of the warehouse's
// bills. The unary plus keeps SQLite from reading the lines bill by bill through the bill index,
// a row lookup per line, which in the warehouse holding most lines costs twice the whole sum:
// it reads the stock index in order and looks each key up in the set, held in memory.
// PostgreSQL joins the set by hash either way. The two directions of a transfer share a table:
// each line is joined to its bill, whose direction signs it.
QString lineTableSql(const QList<StockRule::Member> &members)
{
    const StockRule::Member &m = members.first();
    if (members.size() == 1)
        return QStringLiteral("select m.clgg_bh,sum(%1) as sl,count(*) as n,count(m.%2) as nsl "
                              "from %3 m where +m.dj_bh in (select h.dj_bh from %4 h where "
                              "h.ck_bh=:ck_bh%5) group by m.clgg_bh")
            .arg(signedPieces(m), m.quantity, m.lines, m.header, condition(memberTest(m)));
    QStringList cases, tests;
    for (const StockRule::Member &each : members) {
        cases << QStringLiteral("when %1 then %2").arg(memberTest(each), signedPieces(each));
        tests << memberTest(each);
    }
    return QStringLiteral("select m.clgg_bh,sum(case %1 end) as sl,count(*) as n,count(m.%2) "
                          "as nsl from %3 m cross join %4 h where h.dj_bh=m.dj_bh and "
                          "h.ck_bh=:ck_bh and (%5) group by m.clgg_bh")
        .arg(cases.join(u' '), m.quantity, m.lines, m.header, tests.join(QStringLiteral(" or ")));
}

QString datesCondition(const StockRule::Branch &b)
{
    const QString date = QStringLiteral("h.") + b.member.dateColumn;
    switch (b.dates) {
    case StockRule::Dates::BeforeStart:
        return QStringLiteral(" and %1<:ksrq").arg(date);
    case StockRule::Dates::InPeriod:
        return QStringLiteral(" and %1>=:ksrq and %1<:jsrq").arg(date);
    case StockRule::Dates::Every:
        break;
    }
    return {};
}

QString branchSql(const StockRule::Branch &b, const QStringList &columns)
{
    QStringList sums;
    for (const QString &c : columns) {
        if (c != b.column) {
            sums << QStringLiteral("0 as ") + c;
            continue;
        }
        // A line that fails the header test still gives its specification a row, of 0.
        const QString test = b.everyLine ? memberTest(b.member) : QString();
        const QString quantity = QStringLiteral("m.") + b.member.quantity;
        const QString sum = QStringLiteral("sum(%1)").arg(
            test.isEmpty() ? quantity
                           : QStringLiteral("case when %1 then %2 else 0 end").arg(test, quantity));
        sums << QStringLiteral("%1 as %2")
                    .arg(b.sign < 0 ? QStringLiteral("(0-%1)").arg(sum) : sum, c);
    }
    return QStringLiteral("select m.clgg_bh,%1 from %2 m cross join %3 h "
                          "where h.dj_bh=m.dj_bh and h.ck_bh=:ck_bh%4%5%6 group by m.clgg_bh")
        .arg(sums.join(u','), b.member.lines, b.member.header,
             b.everyLine ? QString() : headerCondition(b.member), datesCondition(b),
             b.openContractsOnly ? QStringLiteral(" and exists (select 1 from htkzb where "
                                                  "htkzb.zjs<>1 and htkzb.ht_bh=h.ht_bh)")
                                 : QString());
}

QString warehouseMemberSql(const StockRule::Member &m)
{
    return QStringLiteral("select h.ck_bh,m.clgg_bh,%1 as sl from %2 m,%3 h where "
                          "h.dj_bh=m.dj_bh%4 group by h.ck_bh,m.clgg_bh")
        .arg(signedSum(m), m.lines, m.header, headerCondition(m));
}

} // namespace

StockRule::StockRule()
{
    using enum HeaderTest;
    using enum Party;
    const QString sl = QStringLiteral("sl");
    const QString rq = QStringLiteral("rq");
    // Issue bills are placed by the day the material left (`clrq`), every other bill by its date.
    m_members = {
        {"sldzz", "sldmxz", KindZero, +1, sl, rq, "sl", "sldbh", Contract},
        {"gmrkd", "gmrkdmxz", Every, +1, sl, rq, "gm", "rkdbh", Customer},
        {"zrdzz", "zrdmxz", KindZero, +1, sl, rq, "zr", "zrdbh", Contract},
        {"zcdzz", "zcdmxz", Every, +1, sl, rq, "zc", "zcdbh", Contract},
        {"fldzz", "fldmxz", Every, -1, sl, QStringLiteral("clrq"), "fl", "fldzbh", Contract},
        {"zcthdzz", "zcthdmxz", KindZero, -1, sl, rq, "th", "zcthdbh", Contract},
        {"zrghdzz", "zrghdmxz", Every, -1, sl, rq, "gh", "zrghdbh", Contract},
        {"csdzz", "csdmxz", Every, -1, sl, rq, "cs", "csdbh", Customer},
        {"dbdzz", "dbdmxz", TransferOut, -1, sl, rq, "tc", "dbdbh", Warehouse},
        {"dbdzz", "dbdmxz", TransferIn, +1, sl, rq, "tr", "dbdbh", Warehouse},
        {"pcdzz", "pcdmxz", Every, +1, QStringLiteral("sy_sl"), rq, "sy", "pcdbh", Warehouse},
    };
}

StockRule &StockRule::countEveryKind(const QString &header)
{
    for (Member &m : m_members)
        if (m.header == header && m.test == HeaderTest::KindZero)
            m.test = HeaderTest::Every;
    return *this;
}

StockRule &StockRule::leavingOut(const QString &header)
{
    for (Member &m : m_members)
        if (m.header == header)
            m.leavesOutBill = true;
    return *this;
}

QStringList StockRule::lineTables() const
{
    QStringList lines;
    for (const Member &m : m_members)
        if (!lines.contains(m.lines))
            lines << m.lines;
    return lines;
}

QString StockRule::perSpecification(bool nonZeroOnly) const
{
    QList<QList<Member>> byTable;
    for (const Member &m : m_members) {
        const auto table = std::find_if(byTable.begin(), byTable.end(), [&m](const auto &members) {
            return members.first().lines == m.lines;
        });
        if (table == byTable.end())
            byTable.append({m});
        else
            table->append(m);
    }
    QStringList parts;
    for (const QList<Member> &members : byTable)
        parts << lineTableSql(members);
    return QStringLiteral("select clgg_bh,case when sum(nsl)>0 then sum(sl) end as sl from (%1) "
                          "ckdj group by clgg_bh having sum(n)>0%2")
        .arg(parts.join(QStringLiteral(" union all ")),
             nonZeroOnly ? QStringLiteral(" and sum(sl)<>0") : QString());
}

QString StockRule::perWarehouse() const
{
    QStringList parts;
    for (const Member &m : m_members)
        parts << warehouseMemberSql(m);
    return QStringLiteral("select ckdj.ck_bh,ckdj.clgg_bh,sum(sl) as sl from (%1) ckdj,clbz "
                          "where clbz.clgg_bh=ckdj.clgg_bh group by ckdj.ck_bh,clbz.cl_bh,"
                          "ckdj.clgg_bh order by ckdj.ck_bh,clbz.cl_bh,ckdj.clgg_bh")
        .arg(parts.join(QStringLiteral(" union all ")));
}

StockRule &StockRule::datedBy(const QString &header, const QString &dateColumn)
{
    for (Member &m : m_members)
        if (m.header == header)
            m.dateColumn = dateColumn;
    return *this;
}

const StockRule::Member &StockRule::member(const QString &movement) const
{
    for (const Member &m : m_members)
        if (m.movement == movement)
            return m;
    throw std::logic_error("no bill kind moves stock as " + movement.toStdString());
}

QList<StockRule::Branch> StockRule::stock(const QString &column, Dates dates, bool everyLine) const
{
    QList<Branch> out;
    for (const Member &m : m_members)
        out.push_back({m, m.sign, column, dates, false, everyLine});
    return out;
}

QList<StockRule::Branch> StockRule::movements() const
{
    QList<Branch> out;
    for (const Member &m : m_members)
        out.push_back({m, +1, m.movement, Dates::InPeriod});
    return out;
}

QStringList StockRule::columnsOf(const QList<Branch> &branches)
{
    QStringList columns;
    for (const Branch &b : branches)
        if (!columns.contains(b.column))
            columns << b.column;
    return columns;
}

QString StockRule::columnsPerSpecification(const QList<Branch> &branches)
{
    const QStringList columns = columnsOf(branches);
    QStringList parts, sums;
    for (const Branch &b : branches)
        parts << branchSql(b, columns);
    for (const QString &c : columns)
        sums << QStringLiteral("sum(%1) as %1").arg(c);
    return QStringLiteral("select clgg_bh,%1 from (%2) ckdj group by clgg_bh")
        .arg(sums.join(u','), parts.join(QStringLiteral(" union all ")));
}

namespace
{

// A union's fragment for member `m`. The fragments are the callers' fixed texts and the members'
// table names, never input.
QString filled(const StockRule::UnionMember &m, QString fragment)
{
    return fragment
        .replace(QStringLiteral("{period}"), QStringLiteral("h.rq>=:{p}kssj and h.rq<:{p}jssj"))
        .replace(QStringLiteral("{p}"), m.prefix)
        .replace(QStringLiteral("{number}"), QStringLiteral("h.") + m.number)
        .replace(QStringLiteral("{kind}"), QString::number(m.kind));
}

} // namespace

QString StockRule::memberCondition(const UnionMember &m, const QString &where)
{
    QStringList tests;
    if (!where.isEmpty())
        tests << QStringLiteral("(%1)").arg(filled(m, where));
    if (const QString test = headerTest(m.test); !test.isEmpty())
        tests << test;
    return tests.join(QStringLiteral(" and "));
}

QString StockRule::unionOf(const QList<UnionMember> &members, const UnionShape &shape)
{
    QStringList parts;
    for (const UnionMember &m : members) {
        QString part = QStringLiteral("select %1 from %2 m cross join %3 h where h.dj_bh=m.dj_bh")
                           .arg(filled(m, shape.select), m.lines, m.header);
        const QString condition = memberCondition(m, shape.where);
        if (!condition.isEmpty())
            part += QStringLiteral(" and ") + condition;
        if (!shape.groupBy.isEmpty())
            part += QStringLiteral(" group by ") + filled(m, shape.groupBy);
        parts << part;
    }
    return parts.join(QStringLiteral(" union all "));
}

SqlParams StockRule::unionParams(const QList<UnionMember> &members, const SqlParams &values)
{
    SqlParams params;
    for (const UnionMember &m : members)
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            params.insert(m.prefix + it.key(), it.value());
    return params;
}

SqlParams StockRule::unionPeriod(const QList<UnionMember> &members, QDate start, QDate end)
{
    return unionParams(members,
                       {{QStringLiteral("kssj"), start}, {QStringLiteral("jssj"), end.addDays(1)}});
}
