#pragma once

#include "dailyaccumulation.h"

// "租费对帐单（按日累计法B)": the rows of E without movement types, each showing its own
// interval from its day to the period end; returns of one day are one row whatever their
// bill kind. Template 808871, data set "按日累计法B".
class THtzfjs_zfqdF : public DailyAccumulationStatement
{
public:
    explicit THtzfjs_zfqdF(RemoteConnection &connection)
        : DailyAccumulationStatement(connection, dailyaccumulation::Variant::F)
    {
    }
};
