#pragma once

#include "nettingstatement.h"

// The monthly netting statement "租费结算单（按月统算法）": every movement charged (or, a
// return, credited) from its day to the period end, what was out before the period charged
// for the whole period, then the period's fees and other items and the contract's arrears
// summary with the total still owed.
class THtzfjs_zfqdJ : public NettingStatement
{
public:
    THtzfjs_zfqdJ(RemoteConnection &connection, ArrearsLedgerFactory ledger);

protected:
    QList<NettingRow> rentRows(const QList<MovementRow> &movements,
                               const nettingrows::Period &period, bool sublease) override;
};
