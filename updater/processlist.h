#pragma once

#include <QString>

// True when a running process's executable is named `name`, in any folder and any letter
// case: the kernel's short name of the process, or the file its executable link names where
// that link is readable.
bool IsProcessRunning(const QString &name);
