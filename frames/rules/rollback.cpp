/*
 * Starts as Refused and becomes RowGone, keeping its pick, when the refusal is a
 * namedcatalogues::RowGone.
 */
#include "rollback.h"

#include "namedcatalogues.h"

Rollback::Rollback(const SaveRefused &refusal) : m_why(Why::Refused)
{
    if (const auto *gone = dynamic_cast<const namedcatalogues::RowGone *>(&refusal)) {
        m_why = Why::RowGone;
        m_gonePick = gone->pick();
    }
}
