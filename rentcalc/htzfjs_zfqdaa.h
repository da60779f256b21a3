#pragma once

#include "ordinarystatement.h"

// The ordinary statement by daily accumulation, "普通租费结算单（按日累计法）": every issue is
// a batch, every return settles the oldest open batches of its material name first, and
// each settled part is charged from its batch's day to the return's day; what is still out
// is charged to the period end, and returned quantity that finds no open batch is shown as
// "(多还)" without a charge. The fee rows are those of the ordinary statement.
class THtzfjs_zfqdAA : public OrdinaryStatement
{
public:
    // Offsets per day-count rule: a settled part counts (d2 - d1 + issue) days, what is
    // still out (e - d1 + return) days.
    static const DayCountTable dayCountTable;

    explicit THtzfjs_zfqdAA(RemoteConnection &connection);

protected:
    QList<OrdinaryRow> rentRows(const QList<MovementRow> &movements,
                                const ordinaryrows::Period &period, bool sublease) const override;
};
