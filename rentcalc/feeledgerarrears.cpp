#include "feeledgerarrears.h"

#include "htzfjs.h"

namespace
{

class FeeLedgerArrears : public ArrearsLedger
{
public:
    FeeLedgerArrears(RemoteConnection &connection, int raiseStartRule)
        : m_ledger(connection, raiseStartRule)
    {
    }

    Decimal monthTotal(int year, int month) const override
    {
        return m_ledger.GetMonthTotal(year, month).toDecimal();
    }
    Decimal monthRent(int year, int month) const override
    {
        return m_ledger.GetMonthRent(year, month).toDecimal();
    }

    std::optional<latefeewalk::Terms> calculate(int ht_bh, const QDate &today,
                                                const QDate &end) override
    {
        if (!m_ledger.LoadContract(ht_bh))
            return std::nullopt;
        // Months from the first bill, as the walk's cycles start there.
        m_ledger.SetDetailOptions(true, false);
        m_ledger.SetIncludeStorage(false);
        m_ledger.SetStartFromFirstBill(true);
        m_ledger.SetPeriod(today, end);
        m_ledger.Calculate();
        latefeewalk::Terms terms;
        terms.firstCycleStart = m_ledger.GetStartDate();
        terms.cycleMonths = m_ledger.GetSettleCycle();
        terms.dailyRate = m_ledger.GetLateFeeRate().toDecimal();
        terms.dueDay = m_ledger.GetLateFeeStartDay();
        terms.raiseStart = m_ledger.GetRaiseStartDate();
        terms.raiseRate = m_ledger.GetRaiseRate().toDecimal();
        return terms;
    }

private:
    THtzfjs m_ledger;
};

} // namespace

ArrearsLedgerFactory feeLedgerArrears(int raiseStartRule)
{
    return [raiseStartRule](RemoteConnection &connection) {
        return std::make_unique<FeeLedgerArrears>(connection, raiseStartRule);
    };
}
