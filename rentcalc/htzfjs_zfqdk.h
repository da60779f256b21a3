#pragma once

#include "issuebatches.h"
#include "nettingstatement.h"

// The monthly netting statement with minimum rental days (`htkzb.zlztts`): every issued
// quantity is charged at least that many days. Issues are kept as batches and each return is
// matched first in first out against the batches of its material name; each matched piece
// is credited on its own, cut by the minimum. Material sent back under a sublease is matched
// the same way. No minimum gives the plain monthly netting rows. The arrears summary has no
// total row.
class THtzfjs_zfqdK : public NettingStatement
{
public:
    THtzfjs_zfqdK(RemoteConnection &connection, ArrearsLedgerFactory ledger);

    // The days credited for a returned piece issued on `from` and returned on `to`, with
    // minimum `minDays` above 0, period end `end` and the return-day offset.
    static int creditedDays(const QDate &from, const QDate &to, const QDate &end, int minDays,
                            int returnOffset);

    // The rent rows with minimum `minDays`, over `batches` (emptied first).
    static QList<NettingRow> rentRowsWithMinimum(const QList<MovementRow> &movements,
                                                 const nettingrows::Period &period, bool sublease,
                                                 int minDays, IssueBatches &batches);

protected:
    QList<NettingRow> rentRows(const QList<MovementRow> &movements,
                               const nettingrows::Period &period, bool sublease) override;

private:
    IssueBatches m_batches;
};
