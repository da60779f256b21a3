#pragma once

#include "movementquery.h"
#include "ordinaryrows.h"
#include "statementengine.h"

// What the two ordinary statements share: the movement queries with specification, the
// result table, the fee summary after the rent rows, the copy into a window's table and
// template 808802 with the data set "普通租费对帐单".
class OrdinaryStatement : public StatementEngine
{
public:
    const QList<OrdinaryRow> &rows() const { return m_rows; }
    ResultTable resultTable() const override;
    // Quantities to 4 decimals and prices to 8 as texts, dates as date texts, amounts to 8.
    void CopyResultTo(ResultTarget &target) const override;

protected:
    OrdinaryStatement(RemoteConnection &connection, const DayCountTable &days);

    // The rent rows of the contract's movements, counted over the engine's period.
    virtual QList<OrdinaryRow> rentRows(const QList<MovementRow> &movements,
                                        const ordinaryrows::Period &period,
                                        bool sublease) const = 0;
    QList<OrdinaryRow> &mutableRows() { return m_rows; }

private:
    void clearResult() override { m_rows.clear(); }
    void buildRows(bool sublease) override;

    MovementQuery m_leaseQuery;
    MovementQuery m_subleaseQuery;
    QList<OrdinaryRow> m_rows;
};
