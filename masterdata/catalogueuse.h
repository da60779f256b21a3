#pragma once

#include <QString>

class RemoteConnection;

// Whether a catalogue row is still named by other records, for the catalogues that remove
// rows without the database's own foreign keys. Failures reach the caller as RemoteError.
namespace catalogueuse
{

// A unit is named by its text in the materials and by its key in the loss prices.
bool unitInUse(RemoteConnection &db, qint64 unitKey, const QString &unitName);
// A payment method is named by receipts and by equipment contract terms.
bool paymentMethodInUse(RemoteConnection &db, qint64 methodKey);

} // namespace catalogueuse
