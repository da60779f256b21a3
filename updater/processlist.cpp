#include "processlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

QString shortName(const QString &processFolder)
{
    QFile comm(processFolder + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.readAll()).trimmed();
}

QString executableName(const QString &processFolder)
{
    return QFileInfo(QFile::symLinkTarget(processFolder + QStringLiteral("/exe"))).fileName();
}

} // namespace

bool IsProcessRunning(const QString &name)
{
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString folder = proc.filePath(entry);
        if (shortName(folder).compare(name, Qt::CaseInsensitive) == 0 ||
            executableName(folder).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
