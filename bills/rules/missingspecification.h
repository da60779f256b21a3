#pragma once

#include <QString>

class DataSet;
class RemoteConnection;

// A save whose line names a specification the catalogue no longer holds (deleted by another
// operator while the bill was open) fails at the line's insert, which the database reports as
// a broken reference, the same words as a delete it blocked. The bill says why instead.
namespace missingspecification
{

// Whether a line of `lines` names a specification the catalogue does not hold. Asked after
// the failed save was rolled back; a connection that cannot answer gives false.
bool namedBy(RemoteConnection &rado, DataSet &lines);

QString message();

} // namespace missingspecification
