#pragma once

#include "ordinarystatement.h"

// The ordinary rent statement "普通租费结算单": one rent row per material name,
// specification and movement day, each charged from its day to the period end (returns as
// credits) with the running balance of the name, then the fee rows of the period, the
// subtotals and the quantity lent out. Driven by the statement window and by batch printing.
class THtzfjs_zfqdA : public OrdinaryStatement
{
public:
    // Issue-day and return-day offsets per day-count rule.
    static const DayCountTable dayCountTable;

    explicit THtzfjs_zfqdA(RemoteConnection &connection);

    // Rounds every amount to the fen; the statement's own rows are rounded already by the
    // fee summary, so a caller may use it on rows it changed.
    void RoundFees();
    // Prints without preview (batch printing); nothing before the first calculation.
    void PrintReport(StatementReport &report) const { printTemplate(report); }

protected:
    QList<OrdinaryRow> rentRows(const QList<MovementRow> &movements,
                                const ordinaryrows::Period &period, bool sublease) const override;
};
