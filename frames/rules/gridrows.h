#pragma once

#include <QList>
#include <QString>

class DataSet;

// The rows of a document's or contract's grid as its save takes them. Down on the last row of
// a grid gives the operator a new row he may leave without typing anything: such a row, left
// untouched, is no row, and the save drops it as leaving it would. A row he began and left
// without what every row of the grid names is refused before anything is written, named by the
// grid's heading and its row number, so he knows which row to finish or remove.
namespace gridrows
{

// A pick every row of the grid holds: a key field, null or 0 when nothing was picked.
struct Needed {
    const char *field;
    const char *missing; // what the operator left undone, as "选择材料名称"
};

struct Shape {
    const char *grid; // the grid as its heading or page names it to the operator
    QList<Needed> needed;
    // The other fields the operator types into. A row holding none of them and no pick is blank
    // however it came there (a drop-down opened and closed on it, a figure typed and erased): it
    // is no row either, and goes. A row whose fields start with values of their own is blank only
    // while untouched.
    QList<const char *> entered = {};
};

// Whether the row in edit is a new one the operator has not touched; such a row is cancelled
// (dropped) and true answered.
bool dropUntouched(DataSet &rows);

// The row in edit as the save takes it: dropped when new and untouched or blank, else posted, a
// refusal of the data set's own rules (DataSetError) coming through as it is unless the row lacks
// a pick, which is then refused by name (SaveRefused). Then the blank rows go, and every row left
// must hold its picks: requireWhole().
void settle(DataSet &rows, const Shape &shape);

// Throws SaveRefused naming the first row that lacks a pick of the shape.
void requireWhole(DataSet &rows, const Shape &shape);

// What the operator hears of row `row` (counted from 1) lacking `needed`.
QString incomplete(const Shape &shape, int row, const Needed &needed);

} // namespace gridrows
