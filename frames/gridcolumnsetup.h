#pragma once

#include "gridcolumn.h"

#include <QList>

class TQLColumn;
class TQLCustomDBGrid;

// The grid's side of a `GridColumn`: the column under its caption and width, whether the
// operator edits it, and its footer. The cells' display format belongs to the field, which
// the family sets where its data set has its fields.
TQLColumn *addGridColumn(TQLCustomDBGrid &grid, const GridColumn &column);
void addGridColumns(TQLCustomDBGrid &grid, const QList<GridColumn> &columns);
// The columns of a window's own table that have a caption.
void addTableColumns(TQLCustomDBGrid &grid, const QList<TableColumn> &columns);
