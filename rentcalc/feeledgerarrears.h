#pragma once

#include "arrearssummary.h"
#include "resultset.h"

class THtzfjs;

// The month amounts of a contract's monthly fee ledger, as the late-fee walks read them.
class LedgerMonths : public latefeewalk::MonthAmounts
{
public:
    explicit LedgerMonths(const THtzfjs &ledger) : m_ledger(ledger) {}
    Decimal monthTotal(int year, int month) const override;
    Decimal monthRent(int year, int month) const override;

private:
    const THtzfjs &m_ledger;
};

// The late-fee terms of the contract a ledger has loaded.
latefeewalk::Terms ledgerTerms(const THtzfjs &ledger);

// The late-fee walk of the contract a ledger has calculated, crediting its receipts up to
// the settlement day by the variant's rules; nothing when its cycle is below one month.
std::optional<latefeewalk::Walk> ledgerWalk(RemoteConnection &connection, const THtzfjs &ledger,
                                            int ht_bh, const QDate &settlement,
                                            const latefeewalk::Variant &variant);

// The arrears summary's ledger for the statement windows: the contract's monthly fee ledger
// `THtzfjs`, under the company's rule for the day the rent increase starts.
ArrearsLedgerFactory feeLedgerArrears(int raiseStartRule);
