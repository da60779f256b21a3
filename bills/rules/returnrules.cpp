/*
 * Fills SQL templates with a kind's tables and runs the check that the contract's rule `sl_clxt`
 * selects. Rule 0 opens the caller's query on the over-returned specifications and passes only
 * when that query is empty. The other rules run one query whose rows each become a line of a
 * refusal text. passes() throws that text as SaveRefused.
 */
#include "returnrules.h"

#include "datamodule.h"
#include "fieldvalue.h"
#include "query.h"
#include "remoteconnection.h"

namespace
{

// {in} and {inLines} are the header and line tables that bring material, {back} and
// {backLines} those that send it back. Sums are one pass over a union, each row marked when it is a
// line of this bill.
const char *overReturnedSpecificationsSql =
    "select t.clgg_bh,clmc.clmc,clbz.clgg,clmc.fldw as dw,t.fl,t.ys,t.bcs,"
    "(t.fl-t.ys-t.bcs) as cz from "
    "(select clgg_bh,sum(fl) as fl,sum(ys) as ys,sum(bcs) as bcs,max(onbill) as onbill from "
    "(select clgg_bh,0 as fl,0 as ys,coalesce(sl,0) as bcs,1 as onbill from {backLines} where "
    "dj_bh=:djbh "
    "union all select m.clgg_bh,coalesce(m.sl,0),0,0,0 from {in} h join {inLines} m on "
    "m.dj_bh=h.dj_bh "
    "where h.ht_bh=:htbh "
    "union all select m.clgg_bh,0,coalesce(m.sl,0),0,0 from {back} h join {backLines} m on "
    "m.dj_bh=h.dj_bh "
    "where h.ht_bh=:htbh and h.dj_bh<>:djbh) u group by clgg_bh) t "
    "left join clbz on clbz.clgg_bh=t.clgg_bh left join clmc on clmc.cl_bh=clbz.cl_bh "
    "where t.onbill=1 and t.fl-t.ys-t.bcs<0 order by clmc.clmc,clbz.clgg";

// A specification on the bill is listed when no in-line of the contract's in-bills names it; the
// grouping lists it once however many lines carry it.
const char *specificationsNeverBroughtSql =
    "select clmc.clmc,clbz.clgg from {backLines} b join clbz on b.clgg_bh=clbz.clgg_bh "
    "join clmc on clbz.cl_bh=clmc.cl_bh where b.dj_bh=:djbh and not exists "
    "(select 1 from {in} h join {inLines} m on m.dj_bh=h.dj_bh where m.clgg_bh=b.clgg_bh "
    "and h.ht_bh=:htbh) group by clmc.clmc,clbz.clgg order by clmc.clmc,clbz.clgg";

// Pieces are multiplied by `clbz.cs`, with null taken as 0, and summed per material. Example: cs
// 3, with 10 brought, 6 sent back on other bills and 5 on this one, gives 30−18−15 = −3, listed as
// `sl` −3.
const char *overReturnedNamesSql =
    "select clmc.clmc,sum(u.fl-u.ys-u.bc) as sl from "
    "(select clbz.cl_bh,coalesce(m.sl,0)*coalesce(clbz.cs,0) as fl,0 as ys,0 as bc,0 as onbill "
    "from {in} h join {inLines} m on m.dj_bh=h.dj_bh join clbz on m.clgg_bh=clbz.clgg_bh "
    "where h.ht_bh=:htbh "
    "union all select clbz.cl_bh,0,0,coalesce(b.sl,0)*coalesce(clbz.cs,0),1 from {backLines} b "
    "join clbz on b.clgg_bh=clbz.clgg_bh where b.dj_bh=:djbh "
    "union all select clbz.cl_bh,0,coalesce(m.sl,0)*coalesce(clbz.cs,0),0,0 from {back} h "
    "join {backLines} m on m.dj_bh=h.dj_bh join clbz on m.clgg_bh=clbz.clgg_bh "
    "where h.ht_bh=:htbh and h.dj_bh<>:djbh) u join clmc on clmc.cl_bh=u.cl_bh "
    "group by clmc.clmc having max(u.onbill)=1 and sum(u.fl-u.ys-u.bc)<0 order by clmc.clmc";

// Matches by material `cl_bh`, so any specification of the same material brought on the contract
// is enough to keep a name off the list.
const char *namesNeverBroughtSql =
    "select clmc.clmc from {backLines} b join clbz g on b.clgg_bh=g.clgg_bh "
    "join clmc on g.cl_bh=clmc.cl_bh where b.dj_bh=:djbh and not exists "
    "(select 1 from {in} h join {inLines} m on m.dj_bh=h.dj_bh join clbz on m.clgg_bh=clbz.clgg_bh "
    "where clbz.cl_bh=g.cl_bh and h.ht_bh=:htbh) group by clmc.clmc order by clmc.clmc";

// A name is listed when `zfbz` holds no row for its material under this contract.
const char *namesWithoutRentSql =
    "select clmc.clmc from {backLines} b join clbz on b.clgg_bh=clbz.clgg_bh "
    "join clmc on clbz.cl_bh=clmc.cl_bh where b.dj_bh=:djbh and not exists "
    "(select 1 from zfbz where zfbz.cl_bh=clbz.cl_bh and zfbz.ht_bh=:htbh) "
    "group by clmc.clmc order by clmc.clmc";

// The separator line that refusal() puts between the heading and the rows.
const QString dashes = QString(51, u'-');

QString trimmed(const ResultSet &r, int row, const char *column)
{
    return r.value(row, QLatin1String(column)).toString().trimmed();
}

} // namespace

int ReturnRules::ruleOf(RemoteConnection &rado, int htBh)
{
    const ResultSet r =
        rado.query(QStringLiteral("select coalesce(sl_clxt,0) as sl_clxt from htkzb "
                                  "where ht_bh=:_ht_bh"),
                   {{QStringLiteral("_ht_bh"), htBh}});
    // A contract without an `htkzb` row gives 0, as an empty column does through the coalesce.
    return r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.value(0, QStringLiteral("sl_clxt"))));
}

QString ReturnRules::fill(const char *sql) const
{
    return QString::fromLatin1(sql)
        .replace(QStringLiteral("{inLines}"), QLatin1String(m_t.inLines))
        .replace(QStringLiteral("{in}"), QLatin1String(m_t.inHeader))
        .replace(QStringLiteral("{backLines}"), QLatin1String(m_t.backLines))
        .replace(QStringLiteral("{back}"), QLatin1String(m_t.backHeader));
}

QString ReturnRules::overReturnedSpecifications() const
{
    return fill(overReturnedSpecificationsSql);
}

QString ReturnRules::specificationsNeverBrought() const
{
    return fill(specificationsNeverBroughtSql);
}

QString ReturnRules::overReturnedNames() const
{
    return fill(overReturnedNamesSql);
}

QString ReturnRules::namesNeverBrought() const
{
    return fill(namesNeverBroughtSql);
}

QString ReturnRules::namesWithoutRent() const
{
    return fill(namesWithoutRentSql);
}

QString ReturnRules::refusal(const QString &heading, const QStringList &rows)
{
    QString text = heading + dashes + u'\n';
    for (const QString &row : rows)
        text += row + u'\n';
    return text;
}

ReturnCheck::Verdict ReturnCheck::run(const Kind &kind, RemoteConnection &rado, Query &check,
                                      int djBh, int htBh)
{
    const ReturnRules rules(kind.tables);
    int rule = ReturnRules::ruleOf(rado, htBh);
    // A rule outside 0–3 falls back to 2 unless the kind has a heading for names without rent;
    // with ReturnBillCheck, a rule of 5 checks as rule 2.
    if ((rule < 0 || rule > 3) && !kind.namesWithoutRent)
        rule = 2;
    const SqlParams params{{QStringLiteral("djbh"), djBh}, {QStringLiteral("htbh"), htBh}};
    // Rule 0 never refuses by message; it fails only when the query has rows, which stay open in
    // `check` for the caller.
    if (rule == 0) {
        check.close();
        check.setSql(rules.overReturnedSpecifications());
        for (auto it = params.begin(); it != params.end(); ++it)
            check.setParam(it.key(), it.value());
        check.open();
        return {check.isEmpty(), QString()};
    }
    struct Refusal {
        QString sql;
        const char *heading;
    };
    // The last branch is reached only with a rule outside 0–3 for a kind that has a
    // namesWithoutRent heading.
    const Refusal refusal =
        rule == 1   ? Refusal{rules.specificationsNeverBrought(), kind.specificationsNeverBrought}
        : rule == 2 ? Refusal{rules.overReturnedNames(), kind.overReturnedNames}
        : rule == 3 ? Refusal{rules.namesNeverBrought(), kind.namesNeverBrought}
                    : Refusal{rules.namesWithoutRent(), kind.namesWithoutRent};
    const ResultSet r = rado.query(refusal.sql, params);
    // The default verdict: passed, with no message.
    if (r.rows.isEmpty())
        return {};
    QStringList rows;
    for (int i = 0; i < r.rows.size(); ++i) {
        QString row = trimmed(r, i, "clmc");
        // Rule 1 adds the specification in parentheses, and rule 2 adds the negative remainder,
        // e.g. "  多收(-3)"; other rules show the name alone.
        if (rule == 1)
            row += u'(' + trimmed(r, i, "clgg") + u')';
        else if (rule == 2)
            row += QStringLiteral("  多收(") +
                   fieldvalue::toDecimal(r.value(i, QStringLiteral("sl"))).toGeneralString() + u')';
        rows << row;
    }
    return {false, ReturnRules::refusal(QString::fromUtf8(refusal.heading), rows)};
}

bool ReturnCheck::passes(const Kind &kind, RemoteConnection &rado, Query &check, int djBh, int htBh)
{
    const Verdict verdict = run(kind, rado, check, djBh, htBh);
    // An empty message returns `passed`, which is false only for rule 0 with over-returned rows.
    if (!verdict.message.isEmpty())
        throw SaveRefused(verdict.message);
    return verdict.passed;
}
