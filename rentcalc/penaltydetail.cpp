#include "penaltydetail.h"

#include "clock.h"
#include "feeledgerarrears.h"
#include "htzfjs.h"
#include "latefeewalk.h"
#include "remoteconnection.h"

namespace penaltydetail
{

namespace
{

constexpr int Places = 4;

// A calculated ledger as the walk reads its months.
QString dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yy/MM/dd"));
}

QString spanText(const QDate &from, const QDate &to)
{
    return dayText(from) + QStringLiteral(" - ") + dayText(to);
}

QList<latefeewalk::ReceiptRow> receiptRows(RemoteConnection &connection, int ht_bh,
                                           const QDate &settlement)
{
    const ResultSet r = connection.query(
        QStringLiteral("select jfrq,fy_lx,szfs,fy from jf where ht_bh=:Fhtbh and fy_lx=1 and "
                       "jfrq<=:_jfrq"),
        {{QStringLiteral("Fhtbh"), ht_bh}, {QStringLiteral("_jfrq"), settlement}});
    return receiptRowsOf(r);
}

} // namespace

std::optional<QList<Row>> rows(RemoteConnection &connection, int raiseStartRule, int ht_bh,
                               const QDate &settlement, QString *refusal)
{
    THtzfjs ledger(connection, raiseStartRule);
    ledger.LoadContract(ht_bh);
    ledger.SetDetailOptions(true, false);
    ledger.SetPeriod(Clock::today(), settlement);
    ledger.SetStartFromFirstBill(true);
    ledger.Calculate();
    const latefeewalk::Terms terms = ledgerTerms(ledger);
    const latefeewalk::Variant variant = latefeewalk::penaltyDetail();
    const auto walk =
        latefeewalk::walk(terms, LedgerMonths(ledger),
                          latefeewalk::countedReceipts(receiptRows(connection, ht_bh, settlement),
                                                       variant.receipts, settlement),
                          settlement, variant.rules);
    if (!walk) {
        if (refusal)
            *refusal = latefeewalk::cycleRefusal();
        return std::nullopt;
    }
    QList<Row> out;
    for (const latefeewalk::Cycle &c : walk->cycles)
        if (c.charges > Decimal())
            out.append({QStringLiteral("欠违约金"), spanText(c.start, c.end), c.charges,
                        spanText(c.due, settlement), c.days, terms.dailyRate, c.fee});
    for (const latefeewalk::Credit &c : walk->credits)
        out.append({QStringLiteral("冲违约金"),
                    QStringLiteral("缴费日期:") + dayText(c.receipt.date), c.receipt.amount,
                    spanText(c.receipt.date, settlement), c.days, terms.dailyRate, c.credit});
    return out;
}

Decimal net(const QList<Row> &rows)
{
    Decimal sum;
    for (const Row &r : rows)
        sum += r.fy;
    return sum.rounded(Places);
}

} // namespace penaltydetail
