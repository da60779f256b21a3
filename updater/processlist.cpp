/*
 * Finds processes by scanning /proc. Each numeric entry is a process whose kernel executable link,
 * or failing that the first word of its command line, is compared with a file's absolute and
 * canonical paths. A second query collects this user's processes whose executable lies under a
 * folder.
 */
#include "processlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

namespace
{

// The kernel's executable link, without the mark of a file deleted or replaced since.
QString executable(const QString &processFolder)
{
    QString target = QFile::symLinkTarget(processFolder + QStringLiteral("/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
    // The kernel adds this suffix once the file was deleted or renamed over, so the old path still
    // matches.
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

QString commandName(const QString &processFolder)
{
    QFile cmdline(processFolder + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = cmdline.readAll();
    // Without a NUL, indexOf gives -1 and left keeps the whole content.
    const QString first = QFile::decodeName(all.left(all.indexOf('\0')));
    // A relative first word cannot be told apart from a same-named program elsewhere, so it never
    // counts.
    return QDir::isAbsolutePath(first) ? QDir::cleanPath(first) : QString();
}

// Calls `visit` with each running process's id and its folder under /proc.
void forEachProcess(const std::function<void(pid_t, const QString &)> &visit)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (isPid)
            visit(pid, proc.filePath(entry));
    }
}

} // namespace

bool IsProcessRunning(const QString &programFile)
{
    const QFileInfo program(programFile);
    const QString canonical = program.canonicalFilePath();
    const QString absolute = QDir::cleanPath(program.absoluteFilePath());
    const auto isProgram = [&](const QString &path) {
        // canonicalFilePath is empty for a missing file, and an empty path never matches.
        return !path.isEmpty() && (path == absolute || path == canonical);
    };
    bool running = false;
    forEachProcess([&](pid_t, const QString &folder) {
        const QString exe = executable(folder);
        // Once a match is found, later processes are not read.
        running = running || isProgram(exe.isEmpty() ? commandName(folder) : exe);
    });
    return running;
}

QList<pid_t> ownProcessesRunningFrom(const QString &folder)
{
    QList<pid_t> found;
    // An empty folder would become "/", which every path starts with.
    if (folder.isEmpty())
        return found;
    // The trailing slash keeps "/opt/app2" from matching a folder "/opt/app".
    const QString inside = QDir::cleanPath(folder) + u'/';
    forEachProcess([&](pid_t pid, const QString &processFolder) {
        // The owner of the process's /proc folder is taken as the process's user.
        if (QFileInfo(processFolder).ownerId() == ::geteuid() &&
            executable(processFolder).startsWith(inside))
            found << pid;
    });
    return found;
}
