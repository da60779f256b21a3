#pragma once

#include <QString>

// The program folder and the temporary file as the updater may write in them: it writes only
// files that this user made and that no one else can change or put in their place. The
// program folder, and every folder above it, belongs to this user or to root, and no one else
// may change its names (the system's shared folders, whose sticky bit keeps others' names
// apart, may be above it); the temporary file is a plain file of this user's that no one else
// may write, opened without following a link and made afresh, for this user alone, when
// there is none. Anything else is refused, in the operator's words, before a byte is written.
namespace OwnFiles
{

// Why the updater may not write in `folder`; empty when it may.
QString folderRefusal(const QString &folder);

// Opens `path` for reading and writing as the updater's own file, or makes it when there is
// none. -1 with `refusal` set when the name is a link or another user's file, or one others
// may write or reach by another name; -1 with `error` set when the system refuses.
int openOwnFile(const QString &path, QString *refusal, QString *error);

} // namespace OwnFiles
