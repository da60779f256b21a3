#pragma once

#include "cataloguetable.h"

#include <QString>
#include <vector>

class DataSet;
class EditableQuery;
class Query;
class RemoteConnection;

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
