#pragma once

#include "dailyaccumulation.h"

// "租费对帐单（按日累计法A)": every movement of a material name up to the period end as one
// row charged (or, for material back, credited) from its day to the period end, with its
// movement type, the day the material is charged from and the quantity still out; then the
// period charges and the summary text. Template 808861, data set "按日累计法A".
class THtzfjs_zfqdE : public DailyAccumulationStatement
{
public:
    explicit THtzfjs_zfqdE(RemoteConnection &connection)
        : DailyAccumulationStatement(connection, dailyaccumulation::Variant::E)
    {
    }
};
