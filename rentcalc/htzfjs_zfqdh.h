#pragma once

#include "specsettlementstatement.h"

// The statement "租费结算单（按规格结算）": one row per material name, specification and
// movement day, each charged from its day to the period end (returns as credits), with the
// quantity in settlement units and in pieces and the running balance of the material name.
// Driven by the statement window and by batch printing.
class THtzfjs_zfqdh : public SpecSettlementStatement
{
public:
    explicit THtzfjs_zfqdh(RemoteConnection &connection)
        : SpecSettlementStatement(connection, HeaderVariant::Base)
    {
    }

    // Prints without preview (batch printing); nothing before the first calculation.
    void PrintReport(StatementReport &report) const { printTemplate(report); }

protected:
    int minLeaseDays() const override { return 0; }
};
