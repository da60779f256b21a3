#pragma once

#include "plugins.h"

// The server's side of backup and restore. Every plug-in answers "Result" = true
// and throws RemoteError with a text for the operator when it fails. Server paths
// from the client, such as "d:\Download\x.zip", name the file of that name in the
// transfer folder: only the last part of a path counts.
namespace backupplugins
{

// "Zip": "ZipMode" 0 packs "AddFiles" (one path a line) into "ZipFile"; 1 unpacks
// "ZipFile" into the transfer folder (the folder named by "ExtractPath") and also
// answers "Files", the names unpacked, one a line.
QVariantMap zip(PluginContext &context, const QVariantMap &params);

// "Backup": writes the backup of "Database" (the session's own company) to "FileName",
// or, when a file has that name, to a name of its own; answers the name in "FileName".
// An archive made of it in the session holds it under the name asked for.
QVariantMap backup(PluginContext &context, const QVariantMap &params);

// "Use": "Database" = "master" lets go of the session's company connection, the
// company's name connects again.
QVariantMap use(PluginContext &context, const QVariantMap &params);

// "Offline": takes "Database" offline; the company's other sessions lose their
// connection. "Online" brings it back; so does the end of the session.
QVariantMap offline(PluginContext &context, const QVariantMap &params);
QVariantMap online(PluginContext &context, const QVariantMap &params);

// "Restore": replaces "Database", which this session holds offline, with the
// backup "FileName". When it fails the database is as it was.
QVariantMap restore(PluginContext &context, const QVariantMap &params);

} // namespace backupplugins
