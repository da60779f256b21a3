/*
 * A monthly netting statement whose rent rows come straight from nettingrows::rentRows, on the
 * raise header and the given arrears ledger.
 */
#include "htzfjs_zfqdj.h"

THtzfjs_zfqdJ::THtzfjs_zfqdJ(RemoteConnection &connection, ArrearsLedgerFactory ledger)
    : NettingStatement(connection, HeaderVariant::WithRaise, std::move(ledger), true, false)
{
}

QList<NettingRow> THtzfjs_zfqdJ::rentRows(const QList<MovementRow> &movements,
                                          const nettingrows::Period &period, bool sublease)
{
    return nettingrows::rentRows(movements, period, sublease);
}
