/*
 * Builds the SQL of the reward-and-penalty (`fkd`) and salary (`jfk`) lists and summaries, each
 * with bound parameters. A `Documents` value carries a condition with `%1` for the table alias,
 * and `where` fills it in. The same value feeds a statement and its figure scope, so the figure
 * check reads exactly the rows the statement sums. Periods always bind a start and the day after
 * the end, compared with `>=` and `<`.
 */
#include "internalaccounts.h"

namespace
{

using internalaccounts::Documents;

// The staff file as an object list: key `bh`, name `mc`, ordered by name and then by number.
const QString staffList = QStringLiteral("select rs_bh as bh,xm as mc from rsda order by xm,rs_bh");

// A period binds its first day and the day after its last: a bill of the last day counts
// whatever time of day it holds.
SqlParams periodParams(const internalaccounts::Period &period, const QString &prefix = QString())
{
    // Example: 1 to 31 March binds `kssj` as 1 March and `jssj` as 1 April. A bill of 31 March at
    // 18:00 still falls below 1 April. Prefix "a" names the keys `akssj` and `ajssj`.
    return {{prefix + QStringLiteral("kssj"), period.start},
            {prefix + QStringLiteral("jssj"), period.end.addDays(1)}};
}

// What the check of figures reads of the documents where any of `read` holds, all of one table.
QList<billfigures::Scope> figuresOf(const QList<Documents> &read)
{
    // A single scope whose table is the first document's, so `read` must not be empty; every
    // caller here passes at least one.
    billfigures::Scope scope;
    scope.tables = {read.first().table};
    for (const Documents &d : read) {
        // Each document adds its condition aliased `h` and merges its parameters into the one map,
        // so parameter names must not clash with different values.
        scope.alsoRead(d.table, d.where(QStringLiteral("h")));
        scope.params.insert(d.params);
    }
    return {scope};
}

// The rewards and penalties of the period.
Documents rewards(const internalaccounts::Period &period)
{
    return {QStringLiteral("fkd"), QStringLiteral("%1.rq>=:kssj and %1.rq<:jssj"),
            periodParams(period)};
}

// The salary bills of the period of the persons in the staff file, the period bound with
// `prefix`: those of one person where given (`person`), of one kind where given (`kind`).
Documents salaryBills(const internalaccounts::Period &period, const QString &prefix, int person = 0,
                      int kind = 0)
{
    // The prefix goes into both the placeholders and the parameter names. The staff-file subquery
    // drops bills of persons no longer in `rsda`.
    Documents d{QStringLiteral("jfk"),
                QStringLiteral("%1.rq>=:") + prefix + QStringLiteral("kssj and %1.rq<:") + prefix +
                    QStringLiteral("jssj and %1.rs_bh in (select rs_bh from rsda)"),
                periodParams(period, prefix)};
    // 0 means every person; likewise a `kind` of 0 means every kind.
    if (person) {
        d.condition += QStringLiteral(" and %1.rs_bh=:_rs_bh");
        d.params.insert(QStringLiteral("_rs_bh"), person);
    }
    // The kind is written into the SQL as a number rather than bound.
    if (kind)
        d.condition += QStringLiteral(" and %1.lx=") + QString::number(kind);
    return d;
}

// The salary summary's three kinds, each bound by its own prefix.
QList<Documents> salaryKindsOf(const internalaccounts::Period &period)
{
    QList<Documents> kinds;
    // Kinds 1, 2 and 3 get prefixes "a", "b" and "c". For example, kind 2 binds `bkssj` and
    // `bjssj`, so the three union parts each have their own placeholder names.
    for (int kind = 1; kind <= 3; ++kind)
        kinds << salaryBills(period, QString(QLatin1Char(char('a' + kind - 1))), 0, kind);
    return kinds;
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
    // Built once and kept. The summary maps code i+1 to the i-th text, so the list order must
    // follow the codes 1 to 4.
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
        {teamRole,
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
    // Linear search; the pointer points into the static list and stays valid.
    for (const RoleKind &k : roleKinds())
        if (k.code == code)
            return &k;
    return nullptr;
}

Documents rewardsOf(int object, int role, const Period &period)
{
    Documents d = rewards(period);
    // These names start with `_`, so they differ from the period's `kssj` and `jssj`.
    d.condition += QStringLiteral(" and %1.fk_id=:_fk_id and %1.fklx=:_fklx");
    d.params.insert(QStringLiteral("_fk_id"), object);
    d.params.insert(QStringLiteral("_fklx"), role);
    return d;
}

BoundStatement rewardList(int object, int role, const Period &period)
{
    const Documents read = rewardsOf(object, role, period);
    return {QStringLiteral("select fkdbh,rq,fsrq,fkyy,pzh,jsr,kpr,fkje from fkd where %1 "
                           "order by rq desc,dj_bh desc")
                .arg(read.where(QStringLiteral("fkd"))),
            read.params};
}

QList<billfigures::Scope> rewardListFigures(int object, int role, const Period &period)
{
    return figuresOf({rewardsOf(object, role, period)});
}

BoundStatement rewardSummary(const Period &period)
{
    QStringList texts;
    // The texts are in code order. For example, `fklx` 3 reads as the third entry; any other code
    // yields null, since no `else` is given.
    for (const RoleKind &k : roleKinds())
        texts << k.text;
    const Documents read = rewards(period);
    // The role texts are fixed above, never input.
    return {QStringLiteral("select fk_mc,%1 as lx,sum(fkje) as fk,count(*) as bs from fkd "
                           "where %2 group by fk_mc,fklx order by fk_mc,fklx")
                .arg(codeTexts(QStringLiteral("fklx"), texts, QString()),
                     read.where(QStringLiteral("fkd"))),
            read.params};
}

QList<billfigures::Scope> rewardSummaryFigures(const Period &period)
{
    return figuresOf({rewards(period)});
}

const QStringList &salaryKinds()
{
    static const QStringList kinds{QStringLiteral("发工资"), QStringLiteral("借款"),
                                   QStringLiteral("还款")};
    return kinds;
}

// A bill of a person no longer in the staff file is in neither the list nor the summary.
BoundStatement salaryList(int person, const Period &period)
{
    const Documents read = salaryBills(period, QString(), person);
    return {QStringLiteral("select jfk.djbh,jfk.rq,jfk.kpr,jfk.jh,jfk.bz,jfk.pzh,%1 as lx,jfk.jsr "
                           "from jfk where %2 order by jfk.rq desc,jfk.dj_bh desc")
                .arg(codeTexts(QStringLiteral("jfk.lx"), salaryKinds(), QStringLiteral(" else ''")),
                     read.where(QStringLiteral("jfk"))),
            read.params};
}

QList<billfigures::Scope> salaryListFigures(int person, const Period &period)
{
    return figuresOf({salaryBills(period, QString(), person)});
}

BoundStatement salarySummary(const Period &period)
{
    SqlParams params;
    QStringList parts;
    // Entry k puts `jh` into the column of kind k+1, in the same order `salaryKindsOf` returns the
    // kinds. Example: salary 3000, loan 500 and repayment 200 give `jy` = 3000 − 500 + 200 = 2700.
    const char *const columns[] = {"jh as fk,0 as jk,0 as hk", "0 as fk,jh as jk,0 as hk",
                                   "0 as fk,0 as jk,jh as hk"};
    const QList<Documents> kinds = salaryKindsOf(period);
    for (int k = 0; k < kinds.size(); ++k) {
        parts << QStringLiteral("select rs_bh,%1 from jfk where %2")
                     .arg(QLatin1String(columns[k]), kinds[k].where(QStringLiteral("jfk")));
        params.insert(kinds[k].params);
    }
    // The join with `rsda` gives each row its person's name and groups by that name.
    return {QStringLiteral("select xm,sum(fk) as fk,sum(jk) as jk,sum(hk) as hk,"
                           "sum(fk-jk+hk) as jy from rsda,(%1) dj where rsda.rs_bh=dj.rs_bh "
                           "group by xm order by xm")
                .arg(parts.join(QStringLiteral(" union all "))),
            params};
}

QList<billfigures::Scope> salarySummaryFigures(const Period &period)
{
    return figuresOf(salaryKindsOf(period));
}

QString codeTexts(const QString &column, const QStringList &texts, const QString &otherwise)
{
    QString cases;
    // Example: column `lx`, texts A and B and `otherwise` " else ''" give "(case when lx=1 then
    // 'A' when lx=2 then 'B' else '' end)".
    for (int i = 0; i < texts.size(); ++i)
        cases += QStringLiteral(" when %1=%2 then '%3'").arg(column).arg(i + 1).arg(texts[i]);
    return QStringLiteral("(case%1%2 end)").arg(cases, otherwise);
}

// The operator's messages when a list is asked for without its role object, role or person.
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
