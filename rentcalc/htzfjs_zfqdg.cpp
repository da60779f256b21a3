#include "htzfjs_zfqdg.h"

#include <array>

int THtzfjs_zfqdG::DayAdjust() const
{
    // Rules 0 to 4: d2 - d1, d2 - d1, d2 - d1 + 1, d2 - d1 - 1, d2 - d1 + 2. A rule the
    // contract windows never offer counts the bare difference.
    static constexpr std::array<int, 5> adjust{0, 0, 1, -1, 2};
    const int rule = settleRule();
    return rule >= 0 && rule < int(adjust.size()) ? adjust[size_t(rule)] : 0;
}

void THtzfjs_zfqdG::priceLease(QList<SpecBatchRow> &rows) const
{
    specbatches::repriceLease(rows, endDate(), DayAdjust(), m_minLeaseDays);
}
