/*
 * Opens either from the result handed to loadFrom or as an empty store; m_loading tells openData
 * which one, and is set only while open runs.
 */
#include "memtable.h"

#include "resultset.h"

void MemTable::loadFrom(const ResultSet &result)
{
    close();
    m_loading = &result;
    try {
        open();
    } catch (...) {
        m_loading = nullptr;
        throw;
    }
    m_loading = nullptr;
}

void MemTable::openData()
{
    if (m_loading)
        loadResultSet(*m_loading);
    else
        createStore();
}
