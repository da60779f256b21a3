#include "stagedprogram.h"

#include "processlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString FolderPrefix = QStringLiteral(".upgrade-");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder this user made for itself alone: the one mkdtemp made, or one a killed run left.
bool ownPrivateFolder(int folder)
{
    struct stat s;
    return ::fstat(folder, &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid() &&
           (s.st_mode & 07777) == S_IRWXU;
}

int openFolder(int at, const char *name)
{
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Empties the held folder, never following a link out of it.
void removeContents(int folder)
{
    DIR *entries = ::fdopendir(openFolder(folder, "."));
    if (!entries)
        return;
    while (const dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (::unlinkat(folder, name, 0) == 0 || errno != EISDIR)
            continue;
        const int inner = openFolder(folder, name);
        if (inner < 0)
            continue;
        removeContents(inner);
        ::close(inner);
        ::unlinkat(folder, name, AT_REMOVEDIR);
    }
    ::closedir(entries);
}

// The held folder's path now: the kernel follows it through renames.
QString currentPath(int folder)
{
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(folder));
    return path.endsWith(QStringLiteral(" (deleted)")) ? QString() : path;
}

// Removes the held, empty folder under the name it has now, when that name still is it.
void removeFolder(int folder)
{
    const QByteArray path = QFile::encodeName(currentPath(folder));
    struct stat held;
    struct stat named;
    if (!path.isEmpty() && ::fstat(folder, &held) == 0 &&
        ::fstatat(AT_FDCWD, path.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(held, named))
        ::rmdir(path.constData());
}

bool writeAll(int to, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(to, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Copies what `from` holds to `to`; false with errno set when a read or write fails.
bool copyBytes(int from, int to)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(from, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (!writeAll(to, block.constData(), size_t(n)))
            return false;
    }
}

} // namespace

StagedProgram::StagedProgram(const QString &programFolder, const QString &programName)
    : m_programFolder(programFolder), m_name(programName)
{
    removeLeftOvers(programFolder);
    // mkdtemp makes the folder for its user alone; the folder opened by that name a moment
    // later must still be such a one, and it is locked before anything is put in it.
    QByteArray pattern = QFile::encodeName(QDir(programFolder).filePath(FolderPrefix + "XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_error = systemError();
        return;
    }
    m_folder = openFolder(AT_FDCWD, pattern.constData());
    if (m_folder < 0 || !ownPrivateFolder(m_folder) || ::flock(m_folder, LOCK_EX | LOCK_NB) != 0) {
        m_error = m_folder < 0 ? systemError() : QStringLiteral("升级用的文件夹已被更换");
        if (m_folder >= 0)
            ::close(m_folder);
        m_folder = -1;
    }
}

StagedProgram::~StagedProgram()
{
    if (m_bytes)
        ::munmap(const_cast<uchar *>(m_bytes), size_t(m_size));
    if (m_file >= 0)
        ::close(m_file);
    if (m_folder < 0)
        return;
    removeContents(m_folder);
    removeFolder(m_folder);
    ::close(m_folder);
}

bool StagedProgram::copy(const QString &download, std::filesystem::perms mode, QString *error)
{
    if (m_folder < 0) {
        *error = m_error;
        return false;
    }
    const QByteArray name = QFile::encodeName(m_name);
    // Not blocking: a pipe put in the download's place is refused, not waited on.
    const int from = ::open(QFile::encodeName(download).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) {
        *error = systemError();
        return false;
    }
    struct stat source;
    if (::fstat(from, &source) != 0 || !S_ISREG(source.st_mode)) {
        *error = QStringLiteral("%1不是普通文件").arg(download);
        ::close(from);
        return false;
    }
    const int to = ::openat(m_folder, name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
    struct stat made;
    const bool ok = to >= 0 && copyBytes(from, to) && ::fchmod(to, mode_t(mode) & 07777) == 0 &&
                    ::fsync(to) == 0 && ::fstat(to, &made) == 0;
    if (!ok)
        *error = systemError();
    ::close(from);
    if (to >= 0)
        ::close(to);
    if (!ok)
        return false;
    // Read back through the folder only this user can change, and checked to be the file
    // just written; a program open for writing could not be started.
    m_file = ::openat(m_folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat held;
    if (m_file < 0 || ::fstat(m_file, &held) != 0 || !sameFile(held, made)) {
        *error = systemError();
        return false;
    }
    m_size = held.st_size;
    if (m_size > 0) {
        // Shared, so that the bytes read are the file's as they are on the disk.
        void *mapped = ::mmap(nullptr, size_t(m_size), PROT_READ, MAP_SHARED, m_file, 0);
        if (mapped == MAP_FAILED) {
            *error = systemError();
            return false;
        }
        m_bytes = static_cast<const uchar *>(mapped);
    }
    return true;
}

QByteArrayView StagedProgram::bytes() const
{
    return m_bytes ? QByteArrayView(m_bytes, m_size) : QByteArrayView();
}

QString StagedProgram::heldPath() const
{
    // The updater's own descriptor of the folder, which the trial reaches through /proc: a
    // name in the program folder plays no part in it.
    return QStringLiteral("/proc/%1/fd/%2/%3").arg(::getpid()).arg(m_folder).arg(m_name);
}

bool StagedProgram::install(const QString &programFile, QString *error)
{
    if (m_file < 0) {
        *error = m_error;
        return false;
    }
    // Only this user can change a name in the folder; the name renamed must still be the
    // file checked and tried, and the program the file renamed.
    const QByteArray name = QFile::encodeName(m_name);
    const QByteArray program = QFile::encodeName(programFile);
    struct stat held;
    struct stat named;
    if (::fstat(m_file, &held) != 0 ||
        ::fstatat(m_folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(held, named)) {
        *error = QStringLiteral("升级用的文件夹里的新主程序已被更换");
        return false;
    }
    if (::renameat(m_folder, name.constData(), AT_FDCWD, program.constData()) != 0) {
        *error = systemError();
        return false;
    }
    if (::fstatat(AT_FDCWD, program.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(held, named)) {
        *error = QStringLiteral("主程序在替换时被更换");
        return false;
    }
    return true;
}

void StagedProgram::removeLeftOvers(const QString &programFolder)
{
    static const QRegularExpression staging(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(FolderPrefix) + QStringLiteral("[A-Za-z0-9]{6}")));
    const QDir folder(programFolder);
    const QStringList names =
        folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!staging.match(name).hasMatch())
            continue;
        const int left = openFolder(AT_FDCWD, QFile::encodeName(folder.filePath(name)).constData());
        if (left < 0)
            continue;
        // A live updater holds the lock of its folder; a killed one holds nothing.
        if (ownPrivateFolder(left) && ::flock(left, LOCK_EX | LOCK_NB) == 0) {
            for (const pid_t trial : ownProcessesRunningFrom(currentPath(left)))
                ::kill(trial, SIGKILL);
            removeContents(left);
            removeFolder(left);
        }
        ::close(left);
    }
}
