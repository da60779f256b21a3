#pragma once

#include "namedcatalogues.h"

#include <QString>
#include <QVariant>
#include <vector>

class RemoteConnection;

// Whether a catalogue row is still named by other records, for the catalogues whose rows
// other tables name without a foreign key of the database. Failures reach the caller as
// RemoteError.
namespace catalogueuse
{

// A column of another table that holds keys of a catalogue.
struct Reference {
    const char *table;
    const char *column;
    const char *condition = nullptr; // a further fixed condition on the row, or none
};

// Where each catalogue's keys are held.
const std::vector<Reference> &paymentMethodReferences();  // receipts, equipment terms
const std::vector<Reference> &chargeCategoryReferences(); // charge types
const std::vector<Reference> &chargeTypeReferences();     // prices, bill fee lines
const std::vector<Reference> &chargePriceReferences();    // contract prices
// Material bills, write-offs and loss bills name warehouses and, in their lines, specifications;
// specifications, prices and equipment name materials.
const std::vector<Reference> &warehouseReferences();
const std::vector<Reference> &specificationReferences();
const std::vector<Reference> &materialReferences();
// Internal labour contracts: the bills' loading teams and repair teams, the work teams'
// rewards and penalties.
const std::vector<Reference> &labourContractReferences();

// Equipment: devices are named by contract terms and expense records, expense types by the
// expense records, device models by the contracts renting them.
const std::vector<Reference> &deviceReferences();
const std::vector<Reference> &deviceModelReferences();
const std::vector<Reference> &deviceExpenseTypeReferences();

// The company's people and vehicles: staff are named by rewards and penalties (as staff and as
// salespersons) and by salary bills, vehicles by the drivers' rewards and penalties and, by
// their plate, by the internal freight bills.
const std::vector<Reference> &staffReferences();
const std::vector<Reference> &vehicleReferences();

bool isNamed(RemoteConnection &db, const std::vector<Reference> &references, qint64 key);

// A catalogue's row, and a column a save takes it by (setting it to itself).
using Row = namedcatalogues::Row;
// Inside the delete of row `key`: takes the row, then refuses the delete (SaveRefused with
// `inUse`) when other records name it; a record being saved with the row took it first, so it
// is committed before it is looked for.
void refuseWhileNamed(RemoteConnection &db, const Row &row,
                      const std::vector<Reference> &references, const QVariant &key,
                      const QString &inUse);
// The same for a catalogue whose rows records name by key.
void refuseWhileNamed(RemoteConnection &db, namedcatalogues::Catalogue catalogue,
                      const QVariant &key, const QString &inUse);

// Inside the delete of record `key` of `row`'s table (whose key row the save keeps): takes the
// row and deletes it with its key row, or answers false, nothing deleted, when other records
// name it.
bool removeUnlessNamed(RemoteConnection &db, const Row &row,
                       const std::vector<Reference> &references, int key);

// A unit is named by its text in the materials and by its key in the loss prices and the
// labour contracts' freight prices.
bool unitInUse(RemoteConnection &db, qint64 unitKey, const QString &unitName);
// Inside the delete of unit `key` (marking it deleted): takes the unit's row, then refuses the
// delete with `inUse` when a record names it.
void refuseUnitWhileNamed(RemoteConnection &db, const QVariant &key, const QString &inUse);

} // namespace catalogueuse
