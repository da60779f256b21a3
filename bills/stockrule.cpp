#include "stockrule.h"

#include <QStringList>

namespace
{

QString headerCondition(StockRule::HeaderTest test)
{
    switch (test) {
    case StockRule::HeaderTest::KindZero:
        return QStringLiteral(" and h.dj_lx=0");
    case StockRule::HeaderTest::TransferOut:
        return QStringLiteral(" and h.db_lx=1");
    case StockRule::HeaderTest::TransferIn:
        return QStringLiteral(" and h.db_lx=2");
    case StockRule::HeaderTest::Every:
        break;
    }
    return {};
}

QString signedSum(const StockRule::Member &m)
{
    const QString sum = QStringLiteral("sum(m.%1)").arg(m.quantity);
    return m.sign < 0 ? QStringLiteral("(0-%1)").arg(sum) : sum;
}

// The lines first, in the order of their stock index, each joined to its header by the
// header's key: SQLite then sums each specification as it reads the index, looking up one
// header row per line, which is much cheaper than running a subquery per line. A line's header
// is unique, so the join counts each line once, and a line without a header not at all.
QString memberSql(const StockRule::Member &m)
{
    return QStringLiteral("select m.clgg_bh,%1 as sl from %2 m cross join %3 h "
                          "where h.dj_bh=m.dj_bh and h.ck_bh=:ck_bh%4 group by m.clgg_bh")
        .arg(signedSum(m), m.lines, m.header, headerCondition(m.test));
}

QString warehouseMemberSql(const StockRule::Member &m)
{
    return QStringLiteral("select h.ck_bh,m.clgg_bh,%1 as sl from %2 m,%3 h where "
                          "h.dj_bh=m.dj_bh%4 group by h.ck_bh,m.clgg_bh")
        .arg(signedSum(m), m.lines, m.header, headerCondition(m.test));
}

} // namespace

StockRule::StockRule()
{
    using enum HeaderTest;
    const QString sl = QStringLiteral("sl");
    m_members = {
        {QStringLiteral("sldzz"), QStringLiteral("sldmxz"), KindZero, +1, sl},
        {QStringLiteral("gmrkd"), QStringLiteral("gmrkdmxz"), Every, +1, sl},
        {QStringLiteral("zrdzz"), QStringLiteral("zrdmxz"), KindZero, +1, sl},
        {QStringLiteral("zcdzz"), QStringLiteral("zcdmxz"), Every, +1, sl},
        {QStringLiteral("fldzz"), QStringLiteral("fldmxz"), Every, -1, sl},
        {QStringLiteral("zcthdzz"), QStringLiteral("zcthdmxz"), KindZero, -1, sl},
        {QStringLiteral("zrghdzz"), QStringLiteral("zrghdmxz"), Every, -1, sl},
        {QStringLiteral("csdzz"), QStringLiteral("csdmxz"), Every, -1, sl},
        {QStringLiteral("dbdzz"), QStringLiteral("dbdmxz"), TransferOut, -1, sl},
        {QStringLiteral("dbdzz"), QStringLiteral("dbdmxz"), TransferIn, +1, sl},
        {QStringLiteral("pcdzz"), QStringLiteral("pcdmxz"), Every, +1, QStringLiteral("sy_sl")},
    };
}

StockRule &StockRule::countEveryKind(const QString &header)
{
    for (Member &m : m_members)
        if (m.header == header && m.test == HeaderTest::KindZero)
            m.test = HeaderTest::Every;
    return *this;
}

QString StockRule::perSpecification(bool nonZeroOnly) const
{
    QStringList parts;
    for (const Member &m : m_members)
        parts << memberSql(m);
    return QStringLiteral("select clgg_bh,sum(sl) as sl from (%1) ckdj group by clgg_bh%2")
        .arg(parts.join(QStringLiteral(" union all ")),
             nonZeroOnly ? QStringLiteral(" having sum(sl)<>0") : QString());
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
