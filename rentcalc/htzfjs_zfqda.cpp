#include "htzfjs_zfqda.h"

#include "rentvalues.h"

// Material issued on d1 and returned on d2 within the period is charged
// (d2 - d1 + 1 + issue - return) days.
const DayCountTable THtzfjs_zfqdA::dayCountTable{{
    {0, 1},  // 0 "算头不算尾": d2 - d1
    {-1, 0}, // 1 "算尾不算头": d2 - d1
    {0, 0},  // 2 "算头又算尾": d2 - d1 + 1
    {-1, 1}, // 3 "头尾都不算": d2 - d1 - 1
    {0, 2},  // 4 "算头又算尾又另加1天": d2 - d1 - 1
}};

THtzfjs_zfqdA::THtzfjs_zfqdA(RemoteConnection &connection)
    : OrdinaryStatement(connection, dayCountTable)
{
}

void THtzfjs_zfqdA::RoundFees()
{
    for (OrdinaryRow &row : mutableRows()) {
        if (row.fy && !row.fy->isZero())
            row.fy = rentvalues::RoundTo(*row.fy, -2);
    }
}

QList<OrdinaryRow> THtzfjs_zfqdA::rentRows(const QList<MovementRow> &movements,
                                           const ordinaryrows::Period &period, bool sublease) const
{
    return ordinaryrows::balanceRows(movements, period, sublease);
}
