#pragma once

#include <QString>
#include <vector>

// A grid column of a catalogue: its field, caption and width in pixels before the grid
// widens its columns to fill it.
struct CatalogueColumn {
    const char *field;
    const char16_t *caption;
    int width;
    bool readOnly = false;
};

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
    std::vector<CatalogueColumn> columns;
    std::vector<RequiredValue> required;
};
