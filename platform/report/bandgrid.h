#pragma once

#include "reporttemplate.h"

#include <QList>
#include <QString>

// The slots of a band's rows and columns, each with the cell that covers it: its own cell,
// a merged cell reaching over it, or none (an empty slot drawn in the row's style).
class BandGrid
{
public:
    struct Slot {
        int row = -1; // the covering cell's row in the band, -1 for none
        int column = -1;
        bool isFree() const { return row < 0; }
        bool operator==(const Slot &) const = default;
    };
    struct Conflict {
        int row;
        int column;
        QString message;
    };

    BandGrid(const Band &band, int columnCount);

    Slot owner(int row, int column) const;
    // Cells that reach past the grid or over another cell, in file order.
    QList<Conflict> conflicts() const { return m_conflicts; }

private:
    int m_columns;
    QList<Slot> m_slots;
    QList<Conflict> m_conflicts;
};
