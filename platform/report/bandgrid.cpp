/*
 * Lays a band's template cells onto a row-by-column slot array, marking each slot with the row and
 * column of the cell covering it. Cells that reach outside the grid or onto taken slots are
 * recorded as conflicts. owner then reads the array.
 */
#include "bandgrid.h"

BandGrid::BandGrid(const Band &band, int columnCount)
    : m_columns(columnCount), m_slots(band.rows.size() * columnCount)
{
    const int rowCount = int(band.rows.size());
    for (int r = 0; r < rowCount; ++r) {
        for (const TemplateCell &cell : band.rows.at(r).cells) {
            // An out-of-range cell is skipped whole: with 4 columns, a cell at column 3 spanning 2
            // ends at 5.
            if (cell.column < 0 || cell.column + cell.colSpan > columnCount) {
                m_conflicts.append({r, cell.column, QStringLiteral("单元格超出了列的范围")});
                continue;
            }
            if (r + cell.rowSpan > rowCount) {
                m_conflicts.append({r, cell.column, QStringLiteral("合并的行超出了栏目的范围")});
                continue;
            }
            for (int rr = r; rr < r + cell.rowSpan; ++rr) {
                for (int cc = cell.column; cc < cell.column + cell.colSpan; ++cc) {
                    Slot &slot = m_slots[rr * columnCount + cc];
                    // The earlier cell keeps a contested slot; the later one still takes its free
                    // slots, adding one conflict per clash.
                    if (!slot.isFree()) {
                        m_conflicts.append(
                            {r, cell.column, QStringLiteral("单元格与其他合并单元格重叠")});
                        continue;
                    }
                    slot = {r, cell.column};
                }
            }
        }
    }
}

BandGrid::Slot BandGrid::owner(int row, int column) const
{
    const qsizetype at = qsizetype(row) * m_columns + column;
    // The column test keeps a column past the end from landing in the next row; outside the grid a
    // free slot is returned.
    if (column < 0 || column >= m_columns || at < 0 || at >= m_slots.size())
        return {};
    return m_slots.at(at);
}
