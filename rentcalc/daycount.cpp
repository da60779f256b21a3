/*
 * Turns a contract's day-count rule into the offsets an engine charges with.
 */
#include "daycount.h"

void SettleMode::apply(int jsfs)
{
    if (m_repeat == Repeat::SkipUnchanged && jsfs == m_rule)
        return;
    if (jsfs >= 0 && jsfs < int(m_table.size()))
        m_offsets = m_table[size_t(jsfs)];
    m_rule = jsfs;
}
