#pragma once

#include <QDate>
#include <array>

// The day-count rule of a contract (`jsfs`) turned into two offsets: one added to the days
// charged for issued material, one to the days credited for returned material. Every engine
// keeps its own table of the five rules, as data beside the engine.
struct DayOffsets {
    int issue = 0;
    int ret = 0;
};

using DayCountTable = std::array<DayOffsets, 5>; // rules 0 to 4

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
