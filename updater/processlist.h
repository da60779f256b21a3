#pragma once

#include <QList>
#include <QString>
#include <sys/types.h>

// True when a running process executes the file `programFile`: its executable link names
// that file (also after the file was replaced under it). Where the link of another user's
// process cannot be read, the first word of its command line counts when it is the file's
// whole path. A program of the same name in another folder does not count.
bool IsProcessRunning(const QString &programFile);

// The processes of this user that execute a file inside `folder` (a full path).
QList<pid_t> ownProcessesRunningFrom(const QString &folder);
