#include "storagerent.h"

namespace storagerent
{

using ledgerqueries::StorageRow;

Money charge(const QDate &from, const QDate &to, const Decimal &price, const Decimal &quantity,
             int jsfs)
{
    const QDate s = (jsfs == 1 || jsfs == 3) ? from.addDays(1) : from;
    const QDate e = (jsfs == 0 || jsfs == 3) ? to.addDays(-1) : to;
    const qint64 days = std::max<qint64>(0, s.daysTo(e) + 1);
    return Money::fromDecimal(Decimal(days) * price * quantity);
}

namespace
{

// The walk's state: the current return and batch, and what is left of each.
class Walk
{
public:
    Walk(const QList<StorageRow> &returns, const QList<StorageRow> &batches, const QDate &end,
         int jsfs)
        : m_returns(returns), m_batches(batches), m_end(end), m_jsfs(jsfs)
    {
    }

    Money run()
    {
        while (m_r < m_returns.size() && m_b < m_batches.size() && step()) {
        }
        for (; m_b < m_batches.size(); ++m_b)
            chargeRest(quantity(batch().sl));
        return m_total;
    }

private:
    const StorageRow &ret() const { return m_returns[m_r]; }
    const StorageRow &batch() const { return m_batches[m_b]; }
    static Decimal quantity(const Decimal &q) { return q.rounded(4); }
    void chargeRest(const Decimal &q)
    {
        m_total += charge(batch().rq, m_end, batch().zjjg, q, m_jsfs);
    }
    void chargeToReturn(const Decimal &q)
    {
        m_total += charge(batch().rq, ret().rq, ret().zjjg, q, m_jsfs);
    }

    // One round of the walk; false when no batch is left.
    bool step()
    {
        if (m_a.isZero())
            m_a = quantity(ret().sl);
        while (ret().cl_bh != batch().cl_bh) {
            chargeRest(quantity(batch().sl));
            m_bLeft = Decimal();
            if (++m_b == m_batches.size())
                return false;
        }
        if (m_bLeft.isZero())
            m_bLeft = quantity(batch().sl);
        if (m_a > m_bLeft) {
            chargeToReturn(m_bLeft);
            m_a -= m_bLeft;
            m_bLeft = Decimal();
            ++m_b;
            if (m_b < m_batches.size() && batch().cl_bh != ret().cl_bh) {
                m_a = Decimal();
                ++m_r;
            }
            return true;
        }
        m_bLeft -= m_a;
        chargeToReturn(m_a);
        m_a = Decimal();
        ++m_r;
        if (m_r == m_returns.size() || ret().cl_bh != batch().cl_bh) {
            if (!m_bLeft.isZero())
                chargeRest(m_bLeft);
            m_bLeft = Decimal();
            ++m_b;
        } else if (m_bLeft.isZero()) {
            ++m_b;
        }
        return true;
    }

    const QList<StorageRow> &m_returns;
    const QList<StorageRow> &m_batches;
    QDate m_end;
    int m_jsfs;
    qsizetype m_r = 0;
    qsizetype m_b = 0;
    Decimal m_a;     // unmatched quantity of the current return
    Decimal m_bLeft; // remaining quantity of the current batch
    Money m_total;
};

} // namespace

Money total(const QList<StorageRow> &returns, const QList<StorageRow> &batches, const QDate &end,
            int jsfs)
{
    return Walk(returns, batches, end, jsfs).run();
}

} // namespace storagerent
