#pragma once

#include "gridcolumn.h"

#include <QList>

class DataSet;
class TQLColumn;
class TQLCustomDBGrid;
class TQLDBGrid;

// The grid's side of a `GridColumn`: the column under its caption and width, whether the
// operator edits it, and its footer. The cells' display format belongs to the field: the grid
// is given its data set first, and a column that declares its kind or format sets its field's
// each time the rows are read.
TQLColumn *addGridColumn(TQLCustomDBGrid &grid, const GridColumn &column);
void addGridColumns(TQLCustomDBGrid &grid, const QList<GridColumn> &columns);
// The columns of a window's own table that have a caption.
void addTableColumns(TQLCustomDBGrid &grid, const QList<TableColumn> &columns);

// The grid of a document's lines: its columns over `lines`, a footer row, the columns as wide
// as the grid, and Enter moving between its own cells rather than to the window's next control.
TQLDBGrid *addLinesGrid(DataSet &lines, const QList<GridColumn> &columns);
