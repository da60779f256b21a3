#pragma once

#include "specsettlementstatement.h"

// The statement "租费结算单（按规格结算 + 最小租赁天数）": the by-specification settlement
// with the contract's minimum lease days (`htkzb.zlztts`): material issued is charged at
// least that many days, and material returned within them of the last issue of its
// specification is credited only the days beyond them. Without a minimum it computes what
// THtzfjs_zfqdh computes.
class THtzfjs_zfqdl : public SpecSettlementStatement
{
public:
    explicit THtzfjs_zfqdl(RemoteConnection &connection)
        : SpecSettlementStatement(connection, HeaderVariant::WithRaiseAndMinDays)
    {
    }

protected:
    // Kept from the last contract header read.
    int minLeaseDays() const override { return header().zlztts; }
};
