/*
 * Lists a contract's late-payment penalty. A ledger of the contract is calculated, and its terms
 * and walk give one charge row per cycle and one credit row per receipt; net adds the rows.
 */
#include "penaltydetail.h"

#include "clock.h"
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "latefeewalk.h"
#include "remoteconnection.h"
#include "rentvalues.h"

namespace penaltydetail
{

namespace
{

constexpr int Places = 4;

} // namespace

std::optional<QList<Row>> rows(RemoteConnection &connection, int raiseStartRule, int ht_bh,
                               const QDate &settlement, QString *refusal)
{
    // The ledger is loaded and configured before Calculate, and ledgerTerms and ledgerWalk read it
    // only after Calculate has run.
    THtzfjs ledger(connection, raiseStartRule);
    ledger.LoadContract(ht_bh);
    ledger.SetDetailOptions(true, false);
    ledger.SetPeriod(Clock::today(), settlement);
    ledger.SetStartFromFirstBill(true);
    ledger.SetReadsReceipts(true);
    ledger.Calculate();
    const latefeewalk::Terms terms = ledgerTerms(ledger);
    const auto walk =
        ledgerWalk(connection, ledger, ht_bh, settlement, latefeewalk::penaltyDetail());
    if (!walk) {
        // The refusal text is written only when `refusal` is not null.
        if (refusal)
            *refusal = latefeewalk::cycleRefusal();
        return std::nullopt;
    }
    QList<Row> out = cycleRows(*walk, terms.dailyRate, settlement);
    for (const latefeewalk::Credit &c : walk->credits)
        out.append({QStringLiteral("冲违约金"),
                    QStringLiteral("缴费日期:") + rentvalues::dateText(c.receipt.date),
                    c.receipt.amount, rentvalues::spanText(c.receipt.date, settlement), c.days,
                    terms.dailyRate, c.credit});
    return out;
}

QList<Row> cycleRows(const latefeewalk::Walk &walk, const Decimal &dailyRate,
                     const QDate &settlement)
{
    QList<Row> out;
    // Cycles that charged nothing are skipped, so a walk can yield no penalty rows at all.
    for (const latefeewalk::Cycle &c : walk.cycles)
        if (c.charges > Decimal())
            out.append({QStringLiteral("欠违约金"), rentvalues::spanText(c.start, c.end), c.charges,
                        rentvalues::spanText(c.due, settlement), c.days, dailyRate, c.fee});
    return out;
}

Decimal net(const QList<Row> &rows)
{
    Decimal sum;
    for (const Row &r : rows)
        sum += r.fy;
    // Only the sum is rounded to four places, not each row.
    return sum.rounded(Places);
}

} // namespace penaltydetail
