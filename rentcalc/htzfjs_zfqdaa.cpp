#include "htzfjs_zfqdaa.h"

const DayCountTable THtzfjs_zfqdAA::dayCountTable{{
    {0, 1},  // 0 "算头不算尾"
    {-1, 0}, // 1 "算尾不算头"
    {0, 0},  // 2 "算头又算尾"
    {-1, 1}, // 3 "头尾都不算"
    {0, 2},  // 4 "算头又算尾又另加1天"
}};

THtzfjs_zfqdAA::THtzfjs_zfqdAA(RemoteConnection &connection)
    : OrdinaryStatement(connection, dayCountTable)
{
}

QList<OrdinaryRow> THtzfjs_zfqdAA::rentRows(const QList<MovementRow> &movements,
                                            const ordinaryrows::Period &period, bool sublease) const
{
    return ordinaryrows::fifoRows(movements, period, sublease);
}
