/*
 * Gathers what the contract overview shows: the four bill pages and their footers, the material
 * summary, payments with receipt kind names, and, through Overview, penalty rows, a rent trend per
 * cycle and one month's pie of charges. Overview reads the loss categories once and keeps one fee
 * ledger. load() calculates that ledger for a contract, and pie() reads the same ledger, so it
 * shows the contract last loaded. figureTables() names every table that these statements and the
 * ledger read.
 */
#include "contractoverview.h"

#include "billfigures.h"
#include "feeledgerarrears.h"
#include "latefeewalk.h"
#include "receiptkinds.h"
#include "remoteconnection.h"
#include "rentvalues.h"

using namespace rentvalues;

namespace contractoverview
{

namespace
{

// This is the scale for quantities and amounts read here; unit values and factors are read at 7
// places.
constexpr int Places = 4;

Decimal money(const Money &m)
{
    return m.toDecimal();
}

// The material summary's pieces by specification over the four kinds of bill line, with the
// contract's unit value of each; "the" price row of a material is its lowest `bh`.
QString materialsStatement()
{
    // Each of the four `union all` branches fills one of fl, sl, zc and zcth, with zeros
    // elsewhere. The having clause keeps a specification whose issued pieces exceed those
    // returned, or whose storage exceeds storage returned. For example, fl 100 and sl 60 are kept,
    // while fl 60, sl 60 and zc 0 are dropped. The inner join to zfbz drops any material without a
    // price row for the contract. The six parameter names all carry the same contract.
    return QStringLiteral(
        "select clmc.clmc,clbz.clgg,clmc.fldw,clbz.cs,zfbz.jz,m.fl,m.sl,m.zc,m.zcth from "
        "(select u.clgg_bh,sum(u.fl) as fl,sum(u.sl) as sl,sum(u.zc) as zc,sum(u.zcth) as zcth "
        "from (select x.clgg_bh,x.sl as fl,0 as sl,0 as zc,0 as zcth from fldmxz x "
        "inner join fldzz h on h.dj_bh=x.dj_bh where h.ht_bh=:a_ht_bh "
        "union all select x.clgg_bh,0,x.sl,0,0 from sldmxz x "
        "inner join sldzz h on h.dj_bh=x.dj_bh where h.ht_bh=:b_ht_bh "
        "union all select x.clgg_bh,0,0,x.sl,0 from zcdmxz x "
        "inner join zcdzz h on h.dj_bh=x.dj_bh where h.ht_bh=:c_ht_bh "
        "union all select x.clgg_bh,0,0,0,x.sl from zcthdmxz x "
        "inner join zcthdzz h on h.dj_bh=x.dj_bh where h.ht_bh=:d_ht_bh) u "
        "group by u.clgg_bh "
        "having (sum(u.fl)-sum(u.sl)>0) or (sum(u.zc)-sum(u.zcth)>0)) m "
        "inner join clbz on clbz.clgg_bh=m.clgg_bh "
        "inner join clmc on clmc.cl_bh=clbz.cl_bh "
        "inner join zfbz on zfbz.cl_bh=clmc.cl_bh and zfbz.ht_bh=:e_ht_bh "
        "and zfbz.bh=(select min(z.bh) from zfbz z where z.ht_bh=:f_ht_bh and z.cl_bh=clmc.cl_bh) "
        "order by clmc.clmc,clbz.clgg");
}

} // namespace

const QList<BillPage> &billPages()
{
    // Fields are caption, header table, number column and line table; bills() takes only the
    // header table and number column.
    static const QList<BillPage> pages = {{"发料单", "fldzz", "fldzbh", "fldmxz"},
                                          {"收料单", "sldzz", "sldbh", "sldmxz"},
                                          {"暂存单", "zcdzz", "zcdbh", "zcdmxz"},
                                          {"退还单", "zcthdzz", "zcthdbh", "zcthdmxz"}};
    return pages;
}

QStringList figureTables()
{
    // Contract 0 is passed only to get the SQL text, which does not depend on it. The ledger's
    // tables can overlap those of the statements, hence removeDuplicates.
    QStringList statements{materialsStatement(), payments(0).sql};
    for (const BillPage &page : billPages())
        statements << bills(page, 0).sql;
    // The account is worked out on the contract's fee ledger, which credits the suspensions.
    QStringList tables = billfigures::tablesReadBy(statements.join(u' ')) +
                         billfigures::rentTables(billfigures::ledgerReads(false));
    tables.removeDuplicates();
    return tables;
}

BoundStatement bills(const BillPage &page, int ht_bh)
{
    // Table and column names come from the page list above, never from input.
    return {QStringLiteral("select b.%2 as djbh,b.rq,b.kpr,b.scf,b.xcf,b.cld,b.yf,b.cph,ck.ckmc,"
                           "nblwhtzl.cbf from %1 b inner join ck on ck.ck_bh=b.ck_bh "
                           "left join nblwhtzl on b.zxd=nblwhtzl.nbht_bh "
                           "where b.ht_bh=:x_ht_bh order by b.rq,b.%2")
                .arg(QLatin1String(page.table), QLatin1String(page.number)),
            {{QStringLiteral("x_ht_bh"), ht_bh}}};
}

// Every row counts and adds its fees, but only valid dates move `earliest` and `latest`. With no
// dated bill, both stay invalid.
BillFooter billFooter(const ResultSet &bills)
{
    BillFooter f;
    for (int i = 0; i < bills.rows.size(); ++i) {
        ++f.count;
        f.yf += decimalOf(bills.value(i, QStringLiteral("yf")), Places);
        f.scf += decimalOf(bills.value(i, QStringLiteral("scf")), Places);
        f.xcf += decimalOf(bills.value(i, QStringLiteral("xcf")), Places);
        f.cld += intOf(bills.value(i, QStringLiteral("cld")));
        const QDate rq = dateOf(bills.value(i, QStringLiteral("rq")));
        if (!rq.isValid())
            continue;
        if (!f.latest.isValid() || rq > f.latest)
            f.latest = rq;
        if (!f.earliest.isValid() || rq < f.earliest)
            f.earliest = rq;
    }
    return f;
}

QList<MaterialRow> materials(RemoteConnection &connection, int ht_bh)
{
    SqlParams params;
    for (const char *name : {"a_ht_bh", "b_ht_bh", "c_ht_bh", "d_ht_bh", "e_ht_bh", "f_ht_bh"})
        params.insert(QLatin1String(name), ht_bh);
    const ResultSet r = connection.query(materialsStatement(), params);
    QList<MaterialRow> out;
    for (int i = 0; i < r.rows.size(); ++i) {
        const auto number = [&](const char *column, int scale) {
            return decimalOf(r.value(i, QLatin1String(column)), scale);
        };
        // zz and cljz are set just below, from the other fields.
        MaterialRow m{textOf(r.value(i, QStringLiteral("clmc"))),
                      textOf(r.value(i, QStringLiteral("clgg"))),
                      textOf(r.value(i, QStringLiteral("fldw"))),
                      number("fl", Places),
                      number("sl", Places),
                      number("zc", Places) - number("zcth", Places),
                      {},
                      number("jz", 7),
                      {}};
        m.zz = m.fl - m.sl;
        // For example, zz 10, cs 1.5 and jz 20 give a value of 300.0000.
        m.cljz = (m.zz * number("cs", 7) * m.jz).rounded(Places);
        out.append(m);
    }
    return out;
}

BoundStatement payments(int ht_bh)
{
    return {QStringLiteral("select jf.bzh,jf.jfrq,jf.fy,jf.fy_lx,jf.kpr,sffs.sffs_mc,jf.bz from jf "
                           "inner join sffs on jf.sffs=sffs.bh where jf.ht_bh=:x_ht_bh "
                           "order by jf.jfrq,jf.jf_bh"),
            {{QStringLiteral("x_ht_bh"), ht_bh}}};
}

QString paymentKind(int kind)
{
    const QStringList &names = receiptkinds::names();
    // `kind` is 1-based. Kind 1 names the first entry, and 0 or anything past the list gives 未知.
    return kind >= 1 && kind <= names.size() ? names[kind - 1] : QStringLiteral("未知");
}

QList<Category> lossCategories(RemoteConnection &connection)
{
    // Only categories with at least one charge type in zflx appear, each once, in id order.
    const ResultSet r = connection.query(
        QStringLiteral("select zflb.zflb,zflb.zflb_bh from zflx inner join zflb on "
                       "zflx.zflb_bh=zflb.zflb_bh group by zflb.zflb,zflb.zflb_bh "
                       "order by zflb.zflb_bh"));
    QList<Category> out;
    for (int i = 0; i < r.rows.size(); ++i)
        out.append({intOf(r.value(i, QStringLiteral("zflb_bh"))),
                    textOf(r.value(i, QStringLiteral("zflb")))});
    return out;
}

// The categories are read once here and reused by every load() and pie() of this object.
Overview::Overview(RemoteConnection &connection, int raiseStartRule)
    : m_connection(connection), m_ledger(connection, raiseStartRule),
      m_categories(lossCategories(connection))
{
}

std::optional<Account> Overview::load(int ht_bh, const QString &htbh, const QDate &today,
                                      QString *refusal)
{
    Account a;
    // A contract that fails to load gives an empty Account, not nullopt, and leaves `refusal`
    // untouched. Only a failed walk answers nullopt.
    if (!m_ledger.LoadContract(ht_bh))
        return a;
    // The ledger runs from the first bill to today; its period is the single day `today`.
    m_ledger.SetDetailOptions(true, false);
    m_ledger.SetStartFromFirstBill(true);
    m_ledger.SetPeriod(today, today);
    m_ledger.Calculate();
    const latefeewalk::Terms terms = ledgerTerms(m_ledger);
    const LedgerMonths months(m_ledger);
    const auto walk =
        ledgerWalk(m_connection, m_ledger, ht_bh, today, latefeewalk::contractOverview());
    if (!walk) {
        if (refusal)
            *refusal = latefeewalk::cycleRefusal(htbh);
        return std::nullopt;
    }
    a.penalty = penaltydetail::cycleRows(*walk, terms.dailyRate, today);
    // A blank row separates the cycle rows from the credit rows, but only when there are credits.
    if (!walk->credits.isEmpty())
        a.penalty.append(penaltydetail::Row{});
    // A payment shows as stored, the days it earns counted back from today.
    for (const latefeewalk::Credit &c : walk->credits)
        a.penalty.append({QStringLiteral("冲违约金"), QString(), -c.receipt.amount,
                          spanText(c.receipt.date, today), -c.days, terms.dailyRate, c.credit});
    // Every visited month goes into a.months, even when its cycle's trend point is dropped. A
    // point is kept only when rent plus sundry fees is above zero.
    for (const latefeewalk::Cycle &c : walk->cycles) {
        TrendPoint p{spanText(c.start, c.end), {}, {}};
        for (const latefeewalk::MonthVisit &v : c.months) {
            a.months.append(QDate(v.year, v.month, 1));
            p.rent += money(m_ledger.GetMonthRent(v.year, v.month)) +
                      latefeewalk::monthRaise(terms, months, v);
            p.sundry += money(m_ledger.GetMonthBagFee(v.year, v.month)) +
                        money(m_ledger.GetMonthLoadingFee(v.year, v.month)) +
                        money(m_ledger.GetMonthUnloadingFee(v.year, v.month)) +
                        money(m_ledger.GetMonthFreight(v.year, v.month));
            for (const Category &k : m_categories)
                p.sundry += money(m_ledger.GetMonthLossByCategory(k.id, v.year, v.month));
        }
        if (p.rent + p.sundry > Decimal())
            a.trend.append(p);
    }
    return a;
}

QList<Slice> Overview::pie(const QDate &month) const
{
    const int y = month.year(), m = month.month();
    const Decimal rent = money(m_ledger.GetMonthRent(y, m));
    // Rent is always the first slice, even when it is zero. The fee and loss slices are added only
    // when positive.
    QList<Slice> out{{QStringLiteral("租费"), rent}};
    // Unlike the cycles, the month counts its increase only when it starts after the
    // increase's first day.
    const QDate raiseStart = m_ledger.GetRaiseStartDate();
    // For example, with an increase from 15 March, the month of March (its first day, 1 March)
    // gets none and April gets it. An increase from exactly 1 April leaves April out, because the
    // comparison is strict.
    if (raiseStart.isValid() && month > raiseStart)
        out.append(
            {QStringLiteral("递增租费"), (rent * money(m_ledger.GetRaiseRate())).rounded(Places)});
    const QList<Slice> fees{{QStringLiteral("上车费"), money(m_ledger.GetMonthLoadingFee(y, m))},
                            {QStringLiteral("卸车费"), money(m_ledger.GetMonthUnloadingFee(y, m))},
                            {QStringLiteral("运费"), money(m_ledger.GetMonthFreight(y, m))},
                            {QStringLiteral("袋费"), money(m_ledger.GetMonthBagFee(y, m))}};
    for (const Slice &s : fees)
        if (s.amount > Decimal())
            out.append(s);
    for (const Category &k : m_categories) {
        const Decimal loss = money(m_ledger.GetMonthLossByCategory(k.id, y, m));
        if (loss > Decimal())
            out.append({k.name, loss});
    }
    return out;
}

} // namespace contractoverview
