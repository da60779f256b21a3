#pragma once

#include <QString>
#include <QVariantMap>

class RemoteConnection;

// Internal transport names a vehicle by its plate (a trip keeps the plate, not the vehicle's
// key), so no two vehicles bear one plate.
namespace vehicleplates
{

// What an operator hears who saves a vehicle with a plate another vehicle bears.
QString taken(const QString &plate);

// Inside the save of a vehicle row holding `values` (its key `cl_bh` once stored), before it
// writes: takes every vehicle's row, so that two saves of one plate follow each other, then
// refuses (SaveRefused with taken()) a plate another vehicle bears.
void refuseTaken(RemoteConnection &db, const QVariantMap &values);

} // namespace vehicleplates
