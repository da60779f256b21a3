#pragma once

#include "gridcolumn.h"

#include <QString>
#include <vector>

// A value a row cannot be posted without, and what the operator is told.
struct RequiredValue {
    const char *field;
    const char16_t *message;
};

// One catalogue table as its window edits it: the SQL it reads, the table and key it writes,
// the grid's columns and the values a post needs, in the order they are checked.
struct CatalogueTable {
    const char *table;
    const char *key;
    const char16_t *sql;
    std::vector<GridColumn> columns; // each `sized()`: the width before the grid widens it
    std::vector<RequiredValue> required;
};
