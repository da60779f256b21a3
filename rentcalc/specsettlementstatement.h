#pragma once

#include "movementquery.h"
#include "specsettlementrows.h"
#include "statementengine.h"

// What the two by-specification settlement statements share: the movement balance query
// with specification, the rows with their piece fields and running balance, the summary
// with the period charges and template 808891 with the data set "按月统算法".
class SpecSettlementStatement : public StatementEngine
{
public:
    // Issue-day and return-day offsets per day-count rule: material issued on d1 and
    // returned on d2 in the period counts d2 - d1 (rules 0, 1), d2 - d1 + 1 (2) or
    // d2 - d1 - 1 (3, 4) days.
    static const DayCountTable dayCountTable;

    const QList<SettlementRow> &rows() const { return m_rows; }
    QString GetSummaryText() const { return remark(); }
    // Rounds every amount to the fen; the rent total keeps the unrounded sum.
    void RoundFees();

    ResultTable resultTable() const override;
    // Texts as they stand, quantities to 4 decimals, prices to 8, amounts to the fen.
    void CopyResultTo(ResultTarget &target) const override;

protected:
    SpecSettlementStatement(RemoteConnection &connection, HeaderVariant header);

    // The minimum lease days of the statement; 0 for none.
    virtual int minLeaseDays() const = 0;

private:
    void clearResult() override { m_rows.clear(); }
    void buildRows(bool sublease) override;

    MovementQuery m_leaseQuery;
    MovementQuery m_subleaseQuery;
    QList<SettlementRow> m_rows;
};
