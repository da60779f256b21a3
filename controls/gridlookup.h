#pragma once

#include <QString>

class TQLDBGrid;
class TQLDBLookupComboBox;

// A grid column edited through a lookup box over the list of its lookup field, searched by
// initials as typed: the box comes up over the cell, and while its list is open the arrow
// keys move in the list, not between the grid's columns.
//
//     ColumnLookup(grid, 0, "F_clmc", "clmc;jsdw", 15);
TQLDBLookupComboBox *ColumnLookup(TQLDBGrid *grid, int column, const QString &dataField,
                                  const QString &listFields, int dropDownRows);
