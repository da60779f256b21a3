#pragma once

#include "specbatchstatement.h"

// The statement "租费对帐单（按规格结算B）": the batches of the by-specification statement,
// re-priced so that every returned piece is charged from its batch's day to its return
// (at least the minimum lease days, when above 0) and every piece still out from its
// batch's day to the period end, the days counted by the contract's rule. A sublease is
// charged as in the batch statement.
class THtzfjs_zfqdG : public SpecBatchStatement
{
public:
    explicit THtzfjs_zfqdG(RemoteConnection &connection) : SpecBatchStatement(connection, false) {}

    // 0 or less: no minimum.
    void SetMinLeaseDays(int days) { m_minLeaseDays = days; }
    // Days added to the difference of two days by the current rule.
    int DayAdjust() const;

protected:
    void priceLease(QList<SpecBatchRow> &rows) const override;

private:
    int m_minLeaseDays = 0;
};
