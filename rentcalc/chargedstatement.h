#pragma once

#include "htcf_js.h"
#include "statementengine.h"

// A statement engine that sums the contract's period charges beside its rent and closes
// with the summary text "租费合计：…(元)…   本期费用合计：…(元)", the report's remark.
class ChargedStatement : public StatementEngine
{
public:
    QString GetSummaryText() const { return remark(); }
    // Prints without preview (batch printing); nothing before the first calculation.
    void PrintReport(StatementReport &report) const { printTemplate(report); }
    // The over-return option ("多还材料倒扣租费"), which the window stores before each
    // calculation; 1 means on.
    void setDeductRentOnExcessReturn(int option) { m_deductExcess = option; }

protected:
    ChargedStatement(RemoteConnection &connection, const EngineTraits &traits)
        : StatementEngine(connection, traits), m_charges(connection)
    {
    }

    int deductRentOnExcessReturn() const { return m_deductExcess; }
    // The period charges of the contract and the summary over the rent total so far.
    void summarize()
    {
        m_charges.SetContract(contract(), contractType());
        m_charges.SetPeriod(startDate(), endDate());
        m_charges.Calculate();
        setRemark(m_charges.summaryText(rentTotal()));
    }

private:
    THtcf_js m_charges;
    int m_deductExcess = 0;
};
