#pragma once

#include <QString>
#include <vector>

class DataSet;
class EditableQuery;
class Query;
class RemoteConnection;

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

namespace catalogues
{

const CatalogueTable &materialNames();          // clmc, material rows only
const CatalogueTable &materialSpecifications(); // clbz of material names
const CatalogueTable &chargeCategories();       // zflb
const CatalogueTable &chargeTypes();            // zflx
const CatalogueTable &chargePrices();           // xlbz
const CatalogueTable &units();                  // dw still in use
const CatalogueTable &paymentMethods();         // sffs
const CatalogueTable &warehouses();             // ck
const CatalogueTable &freightRegions();         // nbyfbz
const CatalogueTable &vehicles();               // yscl

// The auto-fill rules of a charge type, as the bills compare them.
const std::vector<QString> &chargeFillRules();

// Sets the list up on its table (SQL, table, key) and, once it is open, gives its fields
// the captions of the columns, so that refusals name them as the grid does.
void prepare(EditableQuery &list, const CatalogueTable &table, RemoteConnection &connection);
void openLabelled(EditableQuery &list, const CatalogueTable &table);

// The message of the first required value the current record lacks; empty when none.
QString missingValueMessage(const DataSet &rows, const CatalogueTable &table);

// Closes and reopens a list that is open, so that it shows what was just written.
void reopen(Query &list);

} // namespace catalogues
