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

QString headerCondition(StockRule::HeaderTest test)
{
    return condition(StockRule::headerTest(test));
}

QString headerCondition(const StockRule::Member &m)
{
    return condition(memberTest(m));
}

QString piecesSum(const StockRule::Member &m, int sign)
{
    const QString sum = QStringLiteral("sum(m.%1)").arg(m.quantity);
    return sign < 0 ? QStringLiteral("(0-%1)").arg(sum) : sum;
}

QString signedSum(const StockRule::Member &m)
{
    return piecesSum(m, m.sign);
}

// A member's signed pieces `sl` per specification with the lines they stand for, `n`, and
// those of them with pieces, `nsl`; all negated for lines taken back out (`taken` -1).
QString memberFigures(const StockRule::Member &m, int taken)
{
    const QString count = taken < 0 ? QStringLiteral("0-count") : QStringLiteral("count");
    return QStringLiteral("m.clgg_bh,%1 as sl,%2(*) as n,%2(m.%3) as nsl")
        .arg(piecesSum(m, m.sign * taken), count, m.quantity);
}

// A transfer table holds both directions, so that about half the lines of each direction's
// member belong to bills that do not count.
bool fewUncountedBills(const StockRule::Member &m)
{
    return m.test != StockRule::HeaderTest::TransferOut &&
           m.test != StockRule::HeaderTest::TransferIn;
}

// The members of one line table whose bills pass one test each, none two (the directions of a
// transfer), each line joined to its bill by the bill's key and signed by the test it passes:
// one pass over the lines for all of them.
QString joinedMembersSql(const QList<StockRule::Member> &members)
{
    QStringList pieces, tests;
    for (const StockRule::Member &m : members) {
        const QString test = memberTest(m);
        const QString quantity = QStringLiteral("m.") + m.quantity;
        pieces << QStringLiteral("when %1 then %2")
                      .arg(test, m.sign < 0 ? QStringLiteral("0-") + quantity : quantity);
        tests << test;
    }
    const StockRule::Member &m = members.first();
    return QStringLiteral("select m.clgg_bh,sum(case %1 end) as sl,count(*) as n,count(m.%2) "
                          "as nsl from %3 m cross join %4 h where h.dj_bh=m.dj_bh and "
                          "h.ck_bh=:ck_bh and (%5) group by m.clgg_bh")
        .arg(pieces.join(u' '), m.quantity, m.lines, m.header, tests.join(QStringLiteral(" or ")));
}

// Closed ranges `lo`..`hi` of the line keys that no bill of the member's kind has: the keys
// below a bill whose key before it has no bill, down to the bill before (where some line key
// lies below), and those above the last bill up to the greatest line key. The tests are
// written as cases for PostgreSQL: it cannot tell how rare such gaps are and, planning for
// thousands, would compile the statement before running it, which costs more than the run.
QString keysWithoutBill(const StockRule::Member &m)
{
    const QString first = QStringLiteral("(select min(dj_bh) from %1)").arg(m.lines);
    return QStringLiteral(
               "select coalesce((select max(q.dj_bh) from %1 q where q.dj_bh<h.dj_bh),%2-1)+1 "
               "as lo,h.dj_bh-1 as hi from %1 h left join %1 p on p.dj_bh=h.dj_bh-1 where "
               "case when p.dj_bh is null then 1 else 0 end=1 and "
               "case when h.dj_bh>%2 then 1 else 0 end=1 union all "
               "select coalesce(max(h.dj_bh),%2-1)+1,(select max(dj_bh) from %3) from %1 h")
        .arg(m.header, first, m.lines);
}

// The member's rows per specification, of the lines of the bills that count. Looking up each
// line's header costs SQLite a search per line, far more than the line itself: so every line
// with a bill key is summed as the stock index is read, and the lines of the bills that do not
// count, and those without a bill, found by the bill index, are taken back out. A line counts
// once, and a line without a bill not at all, either way; a bill whose warehouse or kind is
// empty does not count, as in a join. A bill left out is never summed, rather than taken back
// out: its figures may not be numbers, which no subtraction removes again.
QString memberSql(const StockRule::Member &m)
{
    return QStringLiteral("select %1 from %2 m where m.dj_bh is not null%7 group by m.clgg_bh "
                          "union all select %3 from %4 h cross join %2 m where "
                          "m.dj_bh=h.dj_bh and case when h.ck_bh=:ck_bh%5 then 0 else 1 end=1%7 "
                          "group by m.clgg_bh union all select %3 from (%6) g cross join %2 m "
                          "where m.dj_bh>=g.lo and m.dj_bh<=g.hi group by m.clgg_bh")
        .arg(memberFigures(m, 1), m.lines, memberFigures(m, -1), m.header, headerCondition(m.test),
             keysWithoutBill(m),
             m.leavesOutBill ? QStringLiteral(" and m.dj_bh<>:left_out") : QString());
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
    QStringList parts;
    QList<QList<Member>> joined; // by line table
    for (const Member &m : m_members) {
        if (fewUncountedBills(m)) {
            parts << memberSql(m);
            continue;
        }
        const auto table = std::find_if(joined.begin(), joined.end(), [&m](const auto &members) {
            return members.first().lines == m.lines;
        });
        if (table == joined.end())
            joined.append({m});
        else
            table->append(m);
    }
    for (const QList<Member> &members : joined)
        parts << joinedMembersSql(members);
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
