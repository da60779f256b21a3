/*
 * Adapts a contract's monthly fee ledger to the late-fee walk. LedgerMonths reads its month
 * amounts as Decimals and ledgerTerms reads its late-fee terms. walkOf passes both to
 * latefeewalk::walk, together with the receipts the variant counts up to the settlement day. The
 * ledger is read only after it is loaded and calculated, and settledLedger and
 * FeeLedgerArrears::calculate each configure and calculate it first. feeLedgerArrears hands the
 * arrears summary a factory of such ledgers.
 */
#include "feeledgerarrears.h"

#include "clock.h"
#include "htzfjs.h"
#include "rentvalues.h"

Decimal LedgerMonths::monthTotal(int year, int month) const
{
    return m_ledger.GetMonthTotal(year, month).toDecimal();
}

Decimal LedgerMonths::monthRent(int year, int month) const
{
    return m_ledger.GetMonthRent(year, month).toDecimal();
}

latefeewalk::Terms ledgerTerms(const THtzfjs &ledger)
{
    latefeewalk::Terms t;
    t.firstCycleStart = ledger.GetStartDate();
    t.cycleMonths = ledger.GetSettleCycle();
    t.dailyRate = ledger.GetLateFeeRate().toDecimal();
    t.dueDay = ledger.GetLateFeeStartDay();
    t.raiseStart = ledger.GetRaiseStartDate();
    t.raiseRate = ledger.GetRaiseRate().toDecimal();
    return t;
}

namespace
{

// The walk of a calculated ledger under `terms`, crediting the `stored` receipts the
// variant counts up to the settlement day.
std::optional<latefeewalk::Walk> walkOf(const THtzfjs &ledger, const latefeewalk::Terms &terms,
                                        const QList<latefeewalk::ReceiptRow> &stored,
                                        const QDate &settlement,
                                        const latefeewalk::Variant &variant)
{
    return latefeewalk::walk(terms, LedgerMonths(ledger),
                             latefeewalk::countedReceipts(stored, variant.receipts, settlement),
                             settlement, variant.rules);
}

} // namespace

std::optional<latefeewalk::Walk> ledgerWalk(RemoteConnection &connection, const THtzfjs &ledger,
                                            int ht_bh, const QDate &settlement,
                                            const latefeewalk::Variant &variant)
{
    // Reads the stored receipts up to the settlement day on every call, then walks the ledger as
    // it stands, so the ledger must already be calculated.
    return walkOf(ledger, ledgerTerms(ledger),
                  arrearssummary::storedReceipts(connection, ht_bh, settlement), settlement,
                  variant);
}

std::optional<SettledLedger> settledLedger(THtzfjs &ledger,
                                           const QList<latefeewalk::ReceiptRow> &stored, int htBh,
                                           const QString &htbh, const QDate &settlement,
                                           bool withStorage, const latefeewalk::Variant &variant,
                                           QString *refusal)
{
    ledger.LoadContract(htBh);
    ledger.SetDetailOptions(true, false);
    ledger.SetIncludeStorage(withStorage);
    ledger.SetStartFromFirstBill(true);
    ledger.SetReadsReceipts(true);
    // The period runs from the clock's today to the settlement day, and the terms are read only
    // after Calculate has run.
    ledger.SetPeriod(Clock::today(), settlement);
    ledger.Calculate();
    const latefeewalk::Terms terms = ledgerTerms(ledger);
    auto walk = walkOf(ledger, terms, stored, settlement, variant);
    // When the walk yields nothing, the refusal naming htbh is written only if refusal is not
    // null, and the caller gets nothing.
    if (!walk) {
        if (refusal)
            *refusal = latefeewalk::cycleRefusal(htbh);
        return std::nullopt;
    }
    return SettledLedger{terms, std::move(*walk)};
}

namespace
{

class FeeLedgerArrears : public ArrearsLedger
{
public:
    // m_ledger is declared before m_months, so it is built first; m_months keeps a reference to it
    // and must stay declared second.
    FeeLedgerArrears(RemoteConnection &connection, int raiseStartRule)
        : m_ledger(connection, raiseStartRule), m_months(m_ledger)
    {
    }

    Decimal monthTotal(int year, int month) const override
    {
        return m_months.monthTotal(year, month);
    }
    Decimal monthRent(int year, int month) const override
    {
        return m_months.monthRent(year, month);
    }

    std::optional<latefeewalk::Terms> calculate(int ht_bh, const QDate &today,
                                                const QDate &end) override
    {
        // A contract that fails to load yields no terms and leaves the ledger uncalculated.
        if (!m_ledger.LoadContract(ht_bh))
            return std::nullopt;
        // Months from the first bill, as the walk's cycles start there.
        m_ledger.SetDetailOptions(true, false);
        m_ledger.SetIncludeStorage(false);
        m_ledger.SetStartFromFirstBill(true);
        m_ledger.SetPeriod(today, end);
        m_ledger.Calculate();
        return ledgerTerms(m_ledger);
    }

private:
    THtzfjs m_ledger;
    LedgerMonths m_months;
};

} // namespace

ArrearsLedgerFactory feeLedgerArrears(int raiseStartRule)
{
    // Each call builds a fresh ledger on the given connection with the captured rule, owned by the
    // returned pointer.
    return [raiseStartRule](RemoteConnection &connection) {
        return std::make_unique<FeeLedgerArrears>(connection, raiseStartRule);
    };
}
