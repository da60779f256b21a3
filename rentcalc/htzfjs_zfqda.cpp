/*
 * An ordinary statement with the common day-count offsets, whose rent rows come from the
 * running-balance builder; RoundFees rounds each non-zero fee to two decimals.
 */
#include "htzfjs_zfqda.h"

#include "rentvalues.h"

const DayCountTable THtzfjs_zfqdA::dayCountTable = commonDayCounts;

THtzfjs_zfqdA::THtzfjs_zfqdA(RemoteConnection &connection)
    : OrdinaryStatement(connection, dayCountTable)
{
}

void THtzfjs_zfqdA::RoundFees()
{
    for (OrdinaryRow &row : mutableRows()) {
        // Missing and zero fees are left as they are.
        if (row.fy && !row.fy->isZero())
            row.fy = rentvalues::RoundTo(*row.fy, -2);
    }
}

QList<OrdinaryRow> THtzfjs_zfqdA::rentRows(const QList<MovementRow> &movements,
                                           const ordinaryrows::Period &period, bool sublease) const
{
    return ordinaryrows::balanceRows(movements, period, sublease);
}
