#pragma once

#include "specbatches.h"
#include "statementengine.h"

// What the two by-specification batch statements share: the batch and return queries, the
// first-in-first-out matching, the result table, the summary with the period charges and
// template 808831 with the data set "按材料规格结算".
class SpecBatchStatement : public StatementEngine
{
public:
    // Issue-day and return-day offsets per day-count rule: material issued on d1 and
    // returned on d2 in the period counts d2 - d1 (rules 0, 1), d2 - d1 + 1 (2) or
    // d2 - d1 - 1 (3, 4) days.
    static const DayCountTable dayCountTable;

    const QList<SpecBatchRow> &rows() const { return m_rows; }
    QString GetSummaryText() const { return remark(); }
    // Rounds every amount to the fen; the rent total keeps the unrounded sum.
    void RoundFees() { specbatches::roundFees(m_rows); }

    ResultTable resultTable() const override;
    // Dates as dates, pieces when not 0, prices to 8 decimals, settlement units to 5,
    // amounts to the fen.
    void CopyResultTo(ResultTarget &target) const override;

protected:
    // `pieceUnits`: the table also holds the settlement units of the batch and return
    // pieces (`flslms`, `slslms`).
    SpecBatchStatement(RemoteConnection &connection, bool pieceUnits);

    // What an engine makes of the matched lease-out rows.
    virtual void priceLease(QList<SpecBatchRow> &rows) const = 0;

private:
    void clearResult() override { m_rows.clear(); }
    void buildRows(bool sublease) override;

    bool m_pieceUnits;
    QList<SpecBatchRow> m_rows;
};
