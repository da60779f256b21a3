#pragma once

#include "closingnumber.h"
#include "decimal.h"
#include "rentvalues.h"
#include "resultset.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

// What the stages of a final settlement share of the rows it writes and reads: the places
// its figures keep, the texts that mark its closing bills and receipts, and the binding of
// its values.
namespace finalsettlement
{

inline constexpr int MoneyPlaces = 4;
inline constexpr int PiecePlaces = 4;
inline constexpr int PricePlaces = 7;

inline const QString AllFeesText = QStringLiteral("支付所有费用");
inline const QString DepositOffsetText = QStringLiteral("总结算时冲押金");
// The label of a settlement's key row: the settlement of contract `doc_id`.
inline const QString SettlementKeys = QStringLiteral("zjzqd");

inline QVariant value(const Decimal &d)
{
    return QVariant::fromValue(d);
}

inline QVariant value(Money m)
{
    return QVariant::fromValue(m.toDecimal());
}

inline bool flag(const QVariant &cell)
{
    return rentvalues::intOf(cell) != 0;
}

// Parameters that all name the contract.
inline SqlParams contractParams(int htBh, std::initializer_list<const char *> names)
{
    SqlParams p;
    for (const char *n : names)
        p.insert(QLatin1String(n), htBh);
    return p;
}

// What the cancel undoes of a settlement, its key row left: the save's rows, the contract
// open again.
QList<BoundStatement> undo(int htBh);

} // namespace finalsettlement
