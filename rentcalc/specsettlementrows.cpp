/*
 * Builds the rows of the by-specification settlement statements from movement rows. Each issue or
 * return movement becomes one row, charged or credited from its day to the period end. Each row
 * carries pieces derived from its specification's factor and a running balance per material name.
 * SpecFactors answers the factor by name and specification. MinimumLease carries the last issue
 * day of each specification through the loop in rows, for the returns that follow it.
 */
#include "specsettlementrows.h"

#include "gbk.h"
#include "remoteconnection.h"
#include "rentvalues.h"

#include <cstdlib>

using namespace rentvalues;

namespace
{

QString keyOf(const QString &clmc, const QString &clgg)
{
    // The 0x1f separator keeps ("ab", "c") and ("a", "bc") apart.
    return clmc + QChar(0x1f) + clgg;
}

QString text20(const QString &text)
{
    return gbk::truncateToBytes(text, 20);
}

// The minimum lease days: issue-side rows raised to them, and returns soon after the last
// issue-side row of their specification credited only the days beyond them.
class MinimumLease
{
public:
    MinimumLease(int days, const QDate &end) : m_days(days), m_end(end) {}

    // With 30 minimum days, 12 counted days become 30 and 40 stay 40; with 0 the count is
    // unchanged.
    int issueDays(int ts) const { return m_days > 0 && ts < m_days ? m_days : ts; }
    // A later issue of the same key replaces the day, so returns are measured from the latest one.
    void issued(const QString &key, const QDate &day)
    {
        if (m_days > 0)
            m_lastIssue.insert(key, day);
    }
    // Inside the minimum, the credit depends only on the last issue day and the period end. With
    // 30 minimum days and daysFrom(last issue, end) of 89 it is 89 - 30 + 1 = 60 days; with 20 it
    // is 0, since 30 >= 21.
    int returnDays(const QString &key, const QDate &rq, int ts) const
    {
        const auto last = m_lastIssue.constFind(key);
        if (m_days <= 0 || last == m_lastIssue.cend() || std::abs(daysFrom(*last, rq)) >= m_days)
            return ts;
        const int toEnd = daysFrom(*last, m_end);
        return m_days >= toEnd + 1 ? 0 : std::abs(toEnd - m_days) + 1;
    }

private:
    int m_days;
    QDate m_end;
    QHash<QString, QDate> m_lastIssue;
};

} // namespace

SpecFactors SpecFactors::load(RemoteConnection &connection, int ht_bh)
{
    const ResultSet r = connection.query(
        QStringLiteral("select clmc.clmc,clbz.clgg,clbz.cs from clbz,clmc where "
                       "clmc.cl_bh=clbz.cl_bh and clmc.sbht=1 and clmc.cl_bh in "
                       "(select cl_bh from zfbz where ht_bh=:ht_bh) order by clbz.clgg_bh"),
        {{QStringLiteral("ht_bh"), ht_bh}});
    SpecFactors factors;
    // The query orders by clgg_bh and add keeps the first factor, so the lowest clgg_bh wins for a
    // repeated name and specification.
    for (const QVariantList &cells : r.rows)
        factors.add(textOf(cells[0]), textOf(cells[1]), decimalOf(cells[2], 7));
    return factors;
}

void SpecFactors::add(const QString &clmc, const QString &clgg, const Decimal &cs)
{
    const QString key = keyOf(clmc, clgg);
    if (!m_byKey.contains(key))
        m_byKey.insert(key, cs);
}

Decimal SpecFactors::of(const QString &clmc, const QString &clgg) const
{
    return m_byKey.value(keyOf(clmc, clgg));
}

namespace specsettlement
{

QList<SettlementRow> rows(const QList<MovementRow> &movements, const Period &period, bool sublease,
                          const SpecFactors &factors, int minLeaseDays)
{
    MinimumLease minimum(minLeaseDays, period.end);
    QList<SettlementRow> out;
    QString name;
    Decimal balance;
    auto append = [&](const MovementRow &m, bool issueSide, const QString &label,
                      const Decimal &qty, int ts) {
        SettlementRow row;
        row.clmc = text20(m.clmc);
        row.jsdw = text20(m.jsdw);
        row.clgg = text20(m.clgg);
        const Decimal cs = factors.of(m.clmc, m.clgg);
        // Without a known factor the pieces equal the quantity; e.g. 120 at factor 6 gives 20
        // pieces.
        const Decimal pieces = cs.isZero() || qty.isZero() ? qty : qty.divided(cs, 10);
        (issueSide ? row.flrq : row.slrq) = text20(label);
        (issueSide ? row.flsl : row.slsl) = qty;
        (issueSide ? row.fl_sl : row.sl_sl) = pieces;
        row.sjms = pieces;
        row.zjjg = m.zjjg;
        row.ts = ts;
        // Kept exact: 100 at a day rent of 0.02 for 30 days gives 60, negative when the quantity
        // is.
        row.fy = qty * (m.zjjg * Decimal(ts));
        row.ljsl = balance;
        out.append(row);
    };
    // A sublease turns the sides and the signs round.
    const Decimal sign = sublease ? Decimal(-1) : Decimal(1);
    for (const MovementRow &m : movements) {
        if (m.djlx != 1 && m.djlx != 2)
            continue;
        const QString key = keyOf(m.clmc, m.clgg);
        const Decimal moved = sign * (m.djlx == 1 ? m.fl - m.sl : -m.sl);
        // The balance restarts whenever the material name differs from the previous movement's, so
        // it stays per name only while the movements come grouped by name.
        balance = (m.clmc != name ? Decimal() : balance) + moved;
        name = m.clmc;
        // A return is counted from its day plus the return-day offset, and its row goes out even
        // when its quantity is 0.
        if (m.djlx == 2) {
            const int ts =
                minimum.returnDays(key, m.rq, daysFrom(m.rq, period.end) + period.offsets.ret);
            append(m, sublease, dateText(m.rq) + (sublease ? QStringLiteral(" ") : QString()),
                   moved, ts);
            continue;
        }
        // An issue movement whose issue and return amounts cancel gives no row.
        if (moved.isZero())
            continue;
        // Material issued before the period counts the whole period, start and end days both,
        // without the issue offset, and its row is labelled with the start date.
        const bool opening = m.rq < period.start;
        const QDate day = opening ? period.start : m.rq;
        const int ts =
            minimum.issueDays(opening ? daysFrom(period.start, period.end) + 1
                                      : daysFrom(m.rq, period.end) + period.offsets.issue + 1);
        // The minimum is measured from the counted start day, which for opening stock is the
        // period start.
        minimum.issued(key, day);
        const QString label = !opening ? dateText(day) + u' '
                                       : dateText(day) + (sublease ? QStringLiteral(" (上)")
                                                                   : QStringLiteral("(上)"));
        append(m, !sublease, label, moved, ts);
    }
    return out;
}

Decimal rentTotal(const QList<SettlementRow> &rows)
{
    Decimal total;
    for (const SettlementRow &row : rows)
        total += row.fy;
    return total;
}

} // namespace specsettlement
