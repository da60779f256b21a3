#include "ownfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool trustedOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

// Why a folder is not one the updater may write under; `what` names it for the operator.
QString folderFault(const struct stat &s, const QString &what, bool above)
{
    if (!S_ISDIR(s.st_mode))
        return QStringLiteral("%1不是文件夹").arg(what);
    if (!trustedOwner(s.st_uid))
        return QStringLiteral("%1属于其他用户").arg(what);
    // Others' names in a shared folder with the sticky bit cannot be changed by anyone else:
    // such a folder may stand above the program folder, never be it.
    const bool shared = above && (s.st_mode & S_ISVTX);
    if ((s.st_mode & (S_IWGRP | S_IWOTH)) && !shared)
        return QStringLiteral("%1其他用户也可以写入").arg(what);
    return QString();
}

QString refusalOf(const QString &fault, const QString &advice)
{
    return fault + QStringLiteral("，不能升级！") + advice;
}

} // namespace

namespace OwnFiles
{

QString folderRefusal(const QString &folder)
{
    const QString advice =
        QStringLiteral("升级程序只在别人不能改动的文件夹里写文件，请让管理员把它改为"
                       "只有运行升级程序的用户可以写入后再升级。");
    const QFileInfo info(folder);
    // Whoever may rename a folder above it, on the way as named or as it really lies, may put
    // another in the program folder's place.
    for (const QString &path : {info.absoluteFilePath(), info.canonicalFilePath()}) {
        struct stat s;
        if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &s) != 0)
            return refusalOf(QStringLiteral("程序文件夹%1不能访问").arg(shown(path)), QString());
        if (const QString fault =
                folderFault(s, QStringLiteral("程序文件夹%1").arg(shown(path)), false);
            !fault.isEmpty())
            return refusalOf(fault, advice);
        QDir above(path);
        while (above.cdUp()) {
            const QString name = above.absolutePath();
            if (::stat(QFile::encodeName(name).constData(), &s) != 0)
                return refusalOf(
                    QStringLiteral("程序文件夹的上级文件夹%1不能访问").arg(shown(name)), QString());
            const QString fault =
                folderFault(s, QStringLiteral("程序文件夹的上级文件夹%1").arg(shown(name)), true);
            if (!fault.isEmpty())
                return refusalOf(fault, advice);
            if (above.isRoot())
                break;
        }
    }
    return QString();
}

int openOwnFile(const QString &path, QString *refusal, QString *error)
{
    const QString what = QStringLiteral("临时文件%1").arg(shown(path));
    const QString advice = QStringLiteral("升级程序只写自己建立的文件，请删除它后再升级。");
    // Not blocking: a pipe put in the file's place is refused, not waited on.
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (errno == ELOOP)
            *refusal = refusalOf(what + QStringLiteral("是一个链接"), advice);
        else
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat s;
    if (::fstat(fd, &s) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return -1;
    }
    QString fault;
    if (!S_ISREG(s.st_mode))
        fault = what + QStringLiteral("不是普通文件");
    else if (s.st_uid != ::geteuid())
        fault = what + QStringLiteral("属于其他用户");
    else if (s.st_mode & (S_IWGRP | S_IWOTH))
        fault = what + QStringLiteral("其他用户也可以写入");
    else if (s.st_nlink != 1)
        fault = what + QStringLiteral("还有别的名字（硬链接）");
    if (fault.isEmpty())
        return fd;
    *refusal = refusalOf(fault, advice);
    ::close(fd);
    return -1;
}

} // namespace OwnFiles
