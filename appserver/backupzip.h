#pragma once

#include "filetransfer.h"

#include <QString>
#include <QStringList>

// The zip archives of the "Zip" plug-in, all inside the transfer folder.
namespace backupzip
{

// Packs the files (absolute paths in the folder) into the archive, each under the
// folder's archiveName() and with its checksum, replacing an archive of that name.
void pack(const QString &archive, const QStringList &files, const TransferFolder &folder);

// Unpacks every file of the archive into the transfer folder under the last part
// of its name, so that no entry lands outside the folder, within the folder's
// caps. Answers the names written. A damaged archive, or a file that differs
// from the one packed (its checksum, when it has one), throws RemoteError; a file
// written before the damage was found stays, but none is ever left half written
// under its name. What it writes is a restore's: it goes with the session (noteRestoreFile).
QStringList unpack(const QString &archive, TransferFolder &folder);

} // namespace backupzip
