#pragma once

#include <QDate>
#include <array>

// The day-count rule of a contract (`jsfs`) turned into two offsets: one added to the days
// charged for issued material, one to the days credited for returned material. Each engine
// names its table of the five rules; most share the common one below, the batch engines keep
// their own beside them.
struct DayOffsets {
    int issue = 0;
    int ret = 0;
};

using DayCountTable = std::array<DayOffsets, 5>; // rules 0 to 4

// Material issued on d1 and returned on d2 within the period is charged
// (d2 - d1 + 1 + issue - return) days.
inline constexpr DayCountTable commonDayCounts{{
    {0, 1},  // 0 "算头不算尾": d2 - d1
    {-1, 0}, // 1 "算尾不算头": d2 - d1
    {0, 0},  // 2 "算头又算尾": d2 - d1 + 1
    {-1, 1}, // 3 "头尾都不算": d2 - d1 - 1
    {0, 2},  // 4 "算头又算尾又另加1天": d2 - d1 - 1
}};

// The rule an engine last applied, with its offsets. New: rule 2, both offsets 0.
class SettleMode
{
public:
    enum class Repeat { SkipUnchanged, ApplyAlways };

    SettleMode(const DayCountTable &table, Repeat repeat) : m_table(table), m_repeat(repeat) {}

    // A rule from 0 to 4 takes its offsets from the table; any other value keeps the offsets
    // in force. In both cases it becomes the current rule. An engine that skips an unchanged
    // rule does nothing when the rule is the current one.
    void apply(int jsfs);

    int rule() const { return m_rule; }
    DayOffsets offsets() const { return m_offsets; }

private:
    DayCountTable m_table;
    Repeat m_repeat;
    int m_rule = 2;
    DayOffsets m_offsets;
};

// Days between two whole days, `to` minus `from`.
inline int daysFrom(const QDate &from, const QDate &to)
{
    return int(from.daysTo(to));
}
