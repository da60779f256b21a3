#pragma once

#include "datamodule.h"
#include "savetransaction.h"

// The save objects made on a data module while this lives: a window that made one while it was
// made is a window that writes (every save object tells savetransaction that it is made).
class SavesMade
{
public:
    explicit SavesMade(const DataModule &data) : m_data(data)
    {
        savetransaction::setMadeListener([this](DataModule &made) {
            if (&made == &m_data)
                ++m_count;
        });
    }
    ~SavesMade() { savetransaction::setMadeListener({}); }
    SavesMade(const SavesMade &) = delete;
    SavesMade &operator=(const SavesMade &) = delete;

    int count() const { return m_count; }

private:
    const DataModule &m_data;
    int m_count = 0;
};
