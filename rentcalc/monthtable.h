#pragma once

#include "decimal.h"

#include <array>

// One money value per calendar month: 12 month rows by 39 year slots, the slot of a year
// being the year modulo 39, so years 39 apart share their cells. A month outside 1 to 12
// reads as 0 and takes nothing.
class MonthTable
{
public:
    static constexpr int YearSlots = 39;

    Money at(int year, int month) const
    {
        const int i = index(year, month);
        return i < 0 ? Money() : m_cells[size_t(i)];
    }
    void add(int year, int month, Money amount)
    {
        const int i = index(year, month);
        if (i >= 0)
            m_cells[size_t(i)] += amount;
    }
    void clear() { m_cells.fill(Money()); }

private:
    static int index(int year, int month)
    {
        if (month < 1 || month > 12)
            return -1;
        const int slot = ((year % YearSlots) + YearSlots) % YearSlots;
        return slot * 12 + month - 1;
    }

    std::array<Money, 12 * YearSlots> m_cells{};
};
