#pragma once

#include "arrearssummary.h"
#include "movementquery.h"
#include "nettingrows.h"
#include "statementengine.h"

// What the monthly netting statements share: the movement queries per material name in
// date order, the result table, the fee rows and other items after the rent rows, the
// arrears summary over the contract's monthly fee ledger, the final rounding, the copy into
// a window's table and template 118891 with the data set "按月统算法杭州".
class NettingStatement : public StatementEngine
{
public:
    // Issue-day and return-day offsets per day-count rule.
    static const DayCountTable dayCountTable;

    const QList<NettingRow> &rows() const { return m_rows; }
    ResultTable resultTable() const override;
    // Quantities to 4 decimals and prices to 8 as texts (empty when 0), amounts to the fen.
    void CopyResultTo(ResultTarget &target) const override;
    // Rounds every amount to the fen.
    void RoundFees();

protected:
    // `summaryTotal`: whether the arrears summary ends with the total still owed;
    // `datedRents`: whether the rent rows are priced by the dated rents too.
    NettingStatement(RemoteConnection &connection, HeaderVariant header,
                     ArrearsLedgerFactory ledger, bool summaryTotal, bool datedRents);

    // The rent rows of the contract's movements over the engine's period.
    virtual QList<NettingRow> rentRows(const QList<MovementRow> &movements,
                                       const nettingrows::Period &period, bool sublease) = 0;

private:
    void clearResult() override { m_rows.clear(); }
    void buildRows(bool sublease) override;
    void appendArrearsSummary();

    MovementQuery m_leaseQuery;
    MovementQuery m_subleaseQuery;
    ArrearsLedgerFactory m_ledger;
    bool m_summaryTotal;
    QList<NettingRow> m_rows;
};
