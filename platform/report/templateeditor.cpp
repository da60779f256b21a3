/*
 * Edits a ReportTemplate for the designer as one grid. The rows of all bands are stacked in band
 * order and addressed by a single grid row, which rowRef() and gridRow() translate to and from a
 * band and its row. A merged cell is one TemplateCell with spans, BandGrid tells which cell covers
 * a slot, and each edit that inserts or removes rows or columns adjusts the columns and spans of
 * the cells around it. Edits that change the template set the modified flag; setters given the
 * value already there leave it alone, and merges never cross bands.
 */
#include "templateeditor.h"

#include <QPoint>
#include <QSize>

namespace
{

// Stores the message only when the caller gave somewhere to put it, and returns false so callers
// can write return fail(...).
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

Band newBand(BandKind kind)
{
    Band band;
    band.kind = kind;
    TemplateRow row;
    // A new band starts with one row, 12 mm for a title and 6 mm otherwise, which keeps
    // removeRow()'s rule that a band has at least one row.
    row.height = kind == BandKind::Title ? 12 : 6;
    band.rows.append(row);
    return band;
}

} // namespace

TemplateEditor::TemplateEditor(const ReportTemplate &report) : m_template(report) {}

// Replacing the whole template counts as a change even when the new one is equal.
void TemplateEditor::replace(const ReportTemplate &report)
{
    m_template = report;
    m_modified = true;
}

int TemplateEditor::rowCount() const
{
    int rows = 0;
    for (const Band &band : m_template.bands)
        rows += int(band.rows.size());
    return rows;
}

// Subtracts each band's row count in turn: with bands of 2 and 3 rows, grid row 3 is band 1, row
// 1. A row past the end gives a default RowRef, and merge() and removeRow() treat a band below
// zero as no row.
TemplateEditor::RowRef TemplateEditor::rowRef(int gridRow) const
{
    for (int b = 0; b < m_template.bands.size(); ++b) {
        const int rows = int(m_template.bands.at(b).rows.size());
        if (gridRow < rows)
            return {b, gridRow};
        gridRow -= rows;
    }
    return {};
}

int TemplateEditor::gridRow(int band, int row) const
{
    int rows = 0;
    for (int b = 0; b < band; ++b)
        rows += int(m_template.bands.at(b).rows.size());
    return rows + row;
}

TemplateRow &TemplateEditor::rowAt(int gridRow)
{
    const RowRef ref = rowRef(gridRow);
    return m_template.bands[ref.band].rows[ref.row];
}

const TemplateRow &TemplateEditor::rowAt(int gridRow) const
{
    const RowRef ref = rowRef(gridRow);
    return m_template.bands.at(ref.band).rows.at(ref.row);
}

BandGrid TemplateEditor::gridOf(int band) const
{
    return BandGrid(m_template.bands.at(band), columnCount());
}

// A free slot owns itself; otherwise the owner's row within its band is turned back into a grid
// row, so a slot under a merge that starts two rows up reports that row.
QPoint TemplateEditor::owner(int gridRow, int column) const
{
    const RowRef ref = rowRef(gridRow);
    const BandGrid::Slot slot = gridOf(ref.band).owner(ref.row, column);
    if (slot.isFree())
        return QPoint(column, gridRow);
    return QPoint(slot.column, this->gridRow(ref.band, slot.row));
}

// Covered means another cell's span reaches this slot; the top-left cell of a merge is not
// covered.
bool TemplateEditor::isCovered(int gridRow, int column) const
{
    return owner(gridRow, column) != QPoint(column, gridRow);
}

QSize TemplateEditor::span(int gridRow, int column) const
{
    const TemplateCell *cell = rowAt(gridRow).cellAt(column);
    return cell ? QSize(cell->colSpan, cell->rowSpan) : QSize(1, 1);
}

QString TemplateEditor::cellText(int gridRow, int column) const
{
    const TemplateCell *cell = rowAt(gridRow).cellAt(column);
    return cell ? cell->text : QString();
}

void TemplateEditor::setCellText(int gridRow, int column, const QString &text)
{
    // Text set on a slot under a merge is dropped, so a merged area keeps content only in its
    // top-left cell; an unchanged value neither creates a cell nor marks the template modified.
    if (isCovered(gridRow, column) || cellText(gridRow, column) == text)
        return;
    rowAt(gridRow).ensureCell(column).text = text;
    m_modified = true;
}

StyleSpec TemplateEditor::cellStyle(int gridRow, int column) const
{
    const TemplateCell *cell = rowAt(gridRow).cellAt(column);
    return cell ? cell->style : StyleSpec();
}

void TemplateEditor::setCellStyle(int gridRow, int column, const StyleSpec &style)
{
    // Same rule as setCellText(): covered slots and unchanged styles are ignored.
    if (isCovered(gridRow, column) || cellStyle(gridRow, column) == style)
        return;
    rowAt(gridRow).ensureCell(column).style = style;
    m_modified = true;
}

CellStyle TemplateEditor::resolvedStyle(int gridRow, int column) const
{
    const TemplateRow &row = rowAt(gridRow);
    return m_template.cellStyle(row, row.cellAt(column));
}

bool TemplateEditor::merge(int top, int left, int bottom, int right, QString *error)
{
    const RowRef first = rowRef(top);
    const RowRef last = rowRef(bottom);
    if (first.band != last.band || first.band < 0)
        return fail(error, QStringLiteral("不能跨栏目合并单元格"));
    if (top == bottom && left == right)
        return fail(error, QStringLiteral("请选择两个以上的单元格"));
    const BandGrid grid = gridOf(first.band);
    Band &band = m_template.bands[first.band];
    // Every merged cell touched must lie wholly inside.
    for (int r = first.row; r <= last.row; ++r) {
        for (int c = left; c <= right; ++c) {
            const BandGrid::Slot slot = grid.owner(r, c);
            if (slot.isFree())
                continue;
            const TemplateCell *cell = band.rows.at(slot.row).cellAt(slot.column);
            // A cell at column 2 with colSpan 2 reaches column 3, so a selection of columns 1 to 2
            // cuts it and is refused.
            if (slot.row < first.row || slot.column < left ||
                slot.row + cell->rowSpan - 1 > last.row || slot.column + cell->colSpan - 1 > right)
                return fail(error, QStringLiteral("选择的区域与已合并的单元格部分重叠"));
        }
    }
    QString text;
    // The merged cell keeps the first non-empty text found, row by row and, within a row, by
    // column, since cells are stored sorted.
    for (int r = first.row; r <= last.row && text.isEmpty(); ++r) {
        for (const TemplateCell &cell : band.rows.at(r).cells) {
            if (cell.column >= left && cell.column <= right && !cell.text.isEmpty()) {
                text = cell.text;
                break;
            }
        }
    }
    const TemplateCell *topLeft = band.rows.at(first.row).cellAt(left);
    // The top-left cell's style, repeat and comments survive; every cell in the area is removed,
    // then the kept one is written back with the new spans, so rows 2 to 3 and columns 1 to 3 give
    // colSpan 3 and rowSpan 2.
    TemplateCell kept = topLeft ? *topLeft : TemplateCell();
    for (int r = first.row; r <= last.row; ++r) {
        band.rows[r].cells.removeIf(
            [&](const TemplateCell &cell) { return cell.column >= left && cell.column <= right; });
    }
    kept.column = left;
    kept.colSpan = right - left + 1;
    kept.rowSpan = last.row - first.row + 1;
    kept.text = text;
    band.rows[first.row].ensureCell(left) = kept;
    m_modified = true;
    return true;
}

void TemplateEditor::unmerge(int gridRow, int column)
{
    // Only the spans are reset; the slots the merge covered come back empty, because merge()
    // removed their cells.
    TemplateCell *cell = rowAt(gridRow).cellAt(column);
    if (!cell || (cell->colSpan == 1 && cell->rowSpan == 1))
        return;
    cell->colSpan = 1;
    cell->rowSpan = 1;
    m_modified = true;
}

void TemplateEditor::setRowHeight(int gridRow, double height)
{
    // Heights that qFuzzyCompare finds equal count as unchanged and leave the flag alone.
    if (qFuzzyCompare(rowAt(gridRow).height, height))
        return;
    rowAt(gridRow).height = height;
    m_modified = true;
}

void TemplateEditor::setColumnWidth(int column, double width)
{
    if (qFuzzyCompare(m_template.columns.at(column), width))
        return;
    m_template.columns[column] = width;
    m_modified = true;
}

void TemplateEditor::insertRow(int gridRow)
{
    const RowRef ref = rowRef(gridRow);
    Band &band = m_template.bands[ref.band];
    // Only rows above can span into the new row: a cell on row r with rowSpan s reaches row r+s-1.
    // A cell on row 0 spanning 2, with a row inserted at 1, gives 0+2 > 1 and grows to span 3.
    for (int r = 0; r < ref.row; ++r) {
        for (TemplateCell &cell : band.rows[r].cells) {
            if (r + cell.rowSpan > ref.row)
                ++cell.rowSpan; // a merged cell across the new row grows over it
        }
    }
    TemplateRow row;
    // The new row copies the height and style of the row it goes before, but none of its cells.
    row.height = band.rows.at(ref.row).height;
    row.style = band.rows.at(ref.row).style;
    band.rows.insert(ref.row, row);
    m_modified = true;
}

bool TemplateEditor::removeRow(int gridRow, QString *error)
{
    const RowRef ref = rowRef(gridRow);
    if (ref.band < 0)
        return fail(error, QStringLiteral("没有选择行"));
    Band &band = m_template.bands[ref.band];
    if (band.rows.size() == 1)
        return fail(error, QStringLiteral("栏目至少要有一行；要去掉整个栏目，请用“删除栏目”"));
    // The same test as insertRow(): spans from above that reach the removed row shrink by one.
    for (int r = 0; r < ref.row; ++r) {
        for (TemplateCell &cell : band.rows[r].cells) {
            if (r + cell.rowSpan > ref.row)
                --cell.rowSpan;
        }
    }
    // A merged cell starting on the removed row moves down onto the row below it.
    QList<TemplateCell> moved;
    // The copies are taken before removeAt(), so they land on the row that moves up into the same
    // index. A cell spanning 3 becomes one spanning 2, and single-row cells on the removed row go
    // with it.
    for (TemplateCell cell : band.rows.at(ref.row).cells) {
        if (cell.rowSpan > 1) {
            --cell.rowSpan;
            moved.append(cell);
        }
    }
    band.rows.removeAt(ref.row);
    for (const TemplateCell &cell : moved)
        band.rows[ref.row].ensureCell(cell.column) = cell;
    m_modified = true;
    return true;
}

void TemplateEditor::insertColumn(int column, double width)
{
    for (Band &band : m_template.bands) {
        for (TemplateRow &row : band.rows) {
            for (TemplateCell &cell : row.cells) {
                // Cells at or right of the new column shift right, and a cell from the left whose
                // span reaches it widens over it: inserting at column 2, a cell at 1 with colSpan
                // 2 becomes colSpan 3.
                if (cell.column >= column)
                    ++cell.column;
                else if (cell.column + cell.colSpan > column)
                    ++cell.colSpan;
            }
        }
    }
    m_template.columns.insert(column, width);
    m_modified = true;
}

bool TemplateEditor::removeColumn(int column, QString *error)
{
    if (columnCount() <= 1)
        return fail(error, QStringLiteral("至少要保留一列"));
    for (Band &band : m_template.bands) {
        for (TemplateRow &row : band.rows) {
            // A plain cell in the column is deleted, but a merged cell starting there stays and is
            // narrowed by the loop below, keeping its text.
            row.cells.removeIf([column](const TemplateCell &cell) {
                return cell.column == column && cell.colSpan == 1;
            });
            for (TemplateCell &cell : row.cells) {
                if (cell.column > column)
                    --cell.column;
                else if (cell.column + cell.colSpan > column)
                    --cell.colSpan; // a merged cell over the column keeps its text
            }
        }
    }
    m_template.columns.removeAt(column);
    m_modified = true;
    return true;
}

// Keeps the page order of BandKind: title first, a page header after any title, and a group header
// just before its detail with its footer just after. A detail goes before the first summary or
// page footer, a summary before the first page footer, and a page footer last; detail is the index
// of the chosen detail band.
int TemplateEditor::insertPosition(BandKind kind, int detail) const
{
    const QList<Band> &bands = m_template.bands;
    auto firstOf = [&](std::initializer_list<BandKind> kinds) {
        for (int i = 0; i < bands.size(); ++i) {
            if (std::find(kinds.begin(), kinds.end(), bands.at(i).kind) != kinds.end())
                return i;
        }
        return int(bands.size());
    };
    switch (kind) {
    case BandKind::Title:
        return 0;
    case BandKind::PageHeader:
        return bands.isEmpty() || bands.first().kind != BandKind::Title ? 0 : 1;
    case BandKind::GroupHeader:
        return detail;
    case BandKind::GroupFooter:
        return detail + 1;
    case BandKind::Detail:
        return firstOf({BandKind::Summary, BandKind::PageFooter});
    case BandKind::Summary:
        return firstOf({BandKind::PageFooter});
    case BandKind::PageFooter:
        return int(bands.size());
    }
    return int(bands.size());
}

int TemplateEditor::addBand(BandKind kind, int detail, QString *error)
{
    const QList<Band> &bands = m_template.bands;
    // Title, page header, summary and page footer may appear once; details repeat, each taking at
    // most one group header directly before it and one group footer directly after.
    const bool single = kind == BandKind::Title || kind == BandKind::PageHeader ||
                        kind == BandKind::Summary || kind == BandKind::PageFooter;
    if (single) {
        for (const Band &band : bands) {
            if (band.kind == kind) {
                fail(error, QStringLiteral("已经有%1栏目了").arg(bandkind::caption(kind)));
                return -1;
            }
        }
    }
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter) {
        if (detail < 0 || detail >= bands.size() || bands.at(detail).kind != BandKind::Detail) {
            fail(error, QStringLiteral("请先选中一个明细栏目"));
            return -1;
        }
        const int beside = kind == BandKind::GroupHeader ? detail - 1 : detail + 1;
        if (beside >= 0 && beside < bands.size() && bands.at(beside).kind == kind) {
            fail(error, QStringLiteral("这个明细栏目已经有%1了").arg(bandkind::caption(kind)));
            return -1;
        }
    }
    // Returns the new band's index; -1 above means nothing was added.
    const int at = insertPosition(kind, detail);
    m_template.bands.insert(at, newBand(kind));
    m_modified = true;
    return at;
}

void TemplateEditor::removeBand(int index)
{
    QList<Band> &bands = m_template.bands;
    // A detail takes its group bands with it: the footer after it goes first so the detail's index
    // still holds, then the detail, then the header that stood just before it.
    if (bands.at(index).kind == BandKind::Detail) {
        if (index + 1 < bands.size() && bands.at(index + 1).kind == BandKind::GroupFooter)
            bands.removeAt(index + 1);
        bands.removeAt(index);
        if (index > 0 && bands.at(index - 1).kind == BandKind::GroupHeader)
            bands.removeAt(index - 1);
    } else {
        bands.removeAt(index);
    }
    m_modified = true;
}

void TemplateEditor::setBandData(int index, const QString &dataSet, const QString &groupField)
{
    Band &band = m_template.bands[index];
    const bool same = band.dataSet == dataSet && band.groupField == groupField;
    // Only detail bands carry a data set and group field; calls on other kinds are ignored.
    if (band.kind != BandKind::Detail || same)
        return;
    band.dataSet = dataSet;
    band.groupField = groupField;
    m_modified = true;
}

void TemplateEditor::setPage(const PageSetup &page)
{
    // Equal page settings leave the modified flag alone.
    if (m_template.page == page)
        return;
    m_template.page = page;
    m_modified = true;
}
