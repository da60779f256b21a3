#pragma once

#include "decimal.h"
#include "latefeewalk.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class RemoteConnection;

// The late-payment penalty of one contract line by line ("违约金明细"): a penalty row for
// every cycle that charged more than 0, then a credit row for every rent receipt up to the
// settlement day.
namespace penaltydetail
{

struct Row {
    QString szlx;  // "欠违约金" or "冲违约金"
    QString fjssj; // the cycle, or "缴费日期:" and the receipt day
    Decimal zf;    // the cycle's charges, or the signed receipt
    QString fwysj; // the late span, or the credited span
    int ts = 0;
    Decimal bfb; // the daily rate
    Decimal fy;  // the penalty or the credit, with four decimals
};

// The rows of the contract for settlement day `settlement`; nothing, with the refusal's
// words in `refusal`, when the contract's cycle is below one month.
std::optional<QList<Row>> rows(RemoteConnection &connection, int raiseStartRule, int ht_bh,
                               const QDate &settlement, QString *refusal);

// The penalty rows of a walk's cycles that charged more than 0, the late span ending on the
// settlement day.
QList<Row> cycleRows(const latefeewalk::Walk &walk, const Decimal &dailyRate,
                     const QDate &settlement);

// The net penalty: the sum of every row's `fy`.
Decimal net(const QList<Row> &rows);

} // namespace penaltydetail
