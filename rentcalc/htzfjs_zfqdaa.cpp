/*
 * An ordinary statement with the common day-count offsets; its rent rows come from the
 * first-in-first-out batch builder, and everything else from OrdinaryStatement.
 */
#include "htzfjs_zfqdaa.h"

const DayCountTable THtzfjs_zfqdAA::dayCountTable = commonDayCounts;

THtzfjs_zfqdAA::THtzfjs_zfqdAA(RemoteConnection &connection)
    : OrdinaryStatement(connection, dayCountTable)
{
}

QList<OrdinaryRow> THtzfjs_zfqdAA::rentRows(const QList<MovementRow> &movements,
                                            const ordinaryrows::Period &period, bool sublease) const
{
    return ordinaryrows::fifoRows(movements, period, sublease);
}
