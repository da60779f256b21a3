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

// A contract's ledger calculated from its first bill to the settlement day, walked for late
// fees over `stored`, the receipts stored up to that day.
struct SettledLedger {
    latefeewalk::Terms terms;
    latefeewalk::Walk walk;
};

// Loads contract `htBh` (number `htbh`) on `ledger`, its storage rent included where
// `withStorage`, calculates it up to `settlement` and walks it by `variant`; nothing, with the
// refusal that names the contract in `refusal`, when its cycle is below one month.
std::optional<SettledLedger> settledLedger(THtzfjs &ledger,
                                           const QList<latefeewalk::ReceiptRow> &stored, int htBh,
                                           const QString &htbh, const QDate &settlement,
                                           bool withStorage, const latefeewalk::Variant &variant,
                                           QString *refusal);

// The arrears summary's ledger for the statement windows: the contract's monthly fee ledger
// `THtzfjs`, under the company's rule for the day the rent increase starts.
ArrearsLedgerFactory feeLedgerArrears(int raiseStartRule);
