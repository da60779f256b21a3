#include "processlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

// The kernel's executable link, without the mark of a file deleted or replaced since.
QString executable(const QString &processFolder)
{
    QString target = QFile::symLinkTarget(processFolder + QStringLiteral("/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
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
    const QString first = QFile::decodeName(all.left(all.indexOf('\0')));
    return QDir::isAbsolutePath(first) ? QDir::cleanPath(first) : QString();
}

} // namespace

bool IsProcessRunning(const QString &programFile)
{
    const QFileInfo program(programFile);
    const QString canonical = program.canonicalFilePath();
    const QString absolute = QDir::cleanPath(program.absoluteFilePath());
    const auto isProgram = [&](const QString &path) {
        return !path.isEmpty() && (path == absolute || path == canonical);
    };
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString folder = proc.filePath(entry);
        const QString exe = executable(folder);
        if (isProgram(exe.isEmpty() ? commandName(folder) : exe))
            return true;
    }
    return false;
}
