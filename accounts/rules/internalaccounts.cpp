#include "internalaccounts.h"

namespace
{

const QString staffList = QStringLiteral("select rs_bh as bh,xm as mc from rsda order by xm,rs_bh");

// A period binds its first day and the day after its last: a bill of the last day counts
// whatever time of day it holds.
SqlParams periodParams(const internalaccounts::Period &period, const QString &prefix = QString())
{
    return {{prefix + QStringLiteral("kssj"), period.start},
            {prefix + QStringLiteral("jssj"), period.end.addDays(1)}};
}

} // namespace

namespace internalaccounts
{

const QList<RoleKind> &roleKinds()
{
    // Staff and salespersons are both picked from the staff file.
    const auto staff = [](int code, const QString &text) {
        return RoleKind{code,    text, QStringLiteral("姓名"), staffList, {"bh", "mc"}, "rsda",
                        "rs_bh", "xm"};
    };
    static const QList<RoleKind> kinds{
        staff(1, QStringLiteral("普通职员")),
        {2,
         QStringLiteral("驾驶员"),
         QStringLiteral("车牌号"),
         QStringLiteral("select cl_bh as bh,cph as mc,cz from yscl order by cz,cph"),
         {"bh", "mc", "cz"},
         "yscl",
         "cl_bh",
         "cph"},
        {3,
         QStringLiteral("装卸修理队"),
         QStringLiteral("装卸修理队"),
         QStringLiteral("select nbht_bh as bh,rtrim(cbf) as mc,"
                        "(case when ht_lx=1 then '材料修理合同' when ht_lx=2 then '材料装卸合同' "
                        "else ' ' end) as lx from nblwhtzl order by nbht_bh"),
         {"bh", "mc", "lx"},
         "nblwhtzl",
         "nbht_bh",
         "nblwhtbh"},
        staff(4, QStringLiteral("业务员")),
    };
    return kinds;
}

const RoleKind *roleKind(int code)
{
    for (const RoleKind &k : roleKinds())
        if (k.code == code)
            return &k;
    return nullptr;
}

BoundStatement rewardList(int object, int role, const Period &period)
{
    SqlParams params = periodParams(period);
    params.insert(QStringLiteral("_fk_id"), object);
    params.insert(QStringLiteral("_fklx"), role);
    return {QStringLiteral("select fkdbh,rq,fsrq,fkyy,pzh,jsr,kpr,fkje from fkd "
                           "where fk_id=:_fk_id and fklx=:_fklx and rq>=:kssj and rq<:jssj "
                           "order by rq desc,dj_bh desc"),
            params};
}

BoundStatement rewardSummary(const Period &period)
{
    QStringList texts;
    for (const RoleKind &k : roleKinds())
        texts << k.text;
    // The role texts are fixed above, never input.
    return {QStringLiteral("select fk_mc,%1 as lx,sum(fkje) as fk,count(*) as bs from fkd "
                           "where rq>=:kssj and rq<:jssj group by fk_mc,fklx order by fk_mc,fklx")
                .arg(codeTexts(QStringLiteral("fklx"), texts, QString())),
            periodParams(period)};
}

const QStringList &salaryKinds()
{
    static const QStringList kinds{QStringLiteral("发工资"), QStringLiteral("借款"),
                                   QStringLiteral("还款")};
    return kinds;
}

BoundStatement salaryList(int person, const Period &period)
{
    SqlParams params = periodParams(period);
    params.insert(QStringLiteral("_rs_bh"), person);
    return {
        QStringLiteral("select jfk.djbh,jfk.rq,jfk.kpr,jfk.jh,jfk.bz,jfk.pzh,%1 as lx,jfk.jsr "
                       "from rsda,jfk where jfk.rs_bh=rsda.rs_bh and jfk.rs_bh=:_rs_bh "
                       "and jfk.rq>=:kssj and jfk.rq<:jssj order by jfk.rq desc,jfk.dj_bh desc")
            .arg(codeTexts(QStringLiteral("jfk.lx"), salaryKinds(), QStringLiteral(" else ''"))),
        params};
}

BoundStatement salarySummary(const Period &period)
{
    SqlParams params;
    QStringList parts;
    const char *const columns[] = {"jh as fk,0 as jk,0 as hk", "0 as fk,jh as jk,0 as hk",
                                   "0 as fk,0 as jk,jh as hk"};
    for (int kind = 1; kind <= 3; ++kind) {
        const QString prefix = QString(QLatin1Char(char('a' + kind - 1)));
        parts << QStringLiteral("select rs_bh,%1 from jfk where lx=%2 and rq>=:%3kssj and "
                                "rq<:%3jssj")
                     .arg(QLatin1String(columns[kind - 1]))
                     .arg(kind)
                     .arg(prefix);
        params.insert(periodParams(period, prefix));
    }
    return {QStringLiteral("select xm,sum(fk) as fk,sum(jk) as jk,sum(hk) as hk,"
                           "sum(fk-jk+hk) as jy from rsda,(%1) dj where rsda.rs_bh=dj.rs_bh "
                           "group by xm order by xm")
                .arg(parts.join(QStringLiteral(" union all "))),
            params};
}

QString codeTexts(const QString &column, const QStringList &texts, const QString &otherwise)
{
    QString cases;
    for (int i = 0; i < texts.size(); ++i)
        cases += QStringLiteral(" when %1=%2 then '%3'").arg(column).arg(i + 1).arg(texts[i]);
    return QStringLiteral("(case%1%2 end)").arg(cases, otherwise);
}

QString noObject()
{
    return QStringLiteral("对不起，你没有输入角色名称！");
}

QString noRole()
{
    return QStringLiteral("对不起，你没有选择角色！");
}

QString noPerson()
{
    return QStringLiteral("对不起，你没有输入姓名！");
}

} // namespace internalaccounts
