#include "stagedprogram.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

StagedProgram::StagedProgram(const QString &programFolder, const QString &programName)
    : m_name(programName)
{
    // mkdtemp makes the folder for its user alone.
    QByteArray pattern = QFile::encodeName(QDir(programFolder).filePath(".upgrade-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_error = systemError();
        return;
    }
    m_handle = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_handle < 0) {
        m_error = systemError();
        ::rmdir(pattern.constData());
        return;
    }
    m_folder = QFile::decodeName(pattern);
}

StagedProgram::~StagedProgram()
{
    if (m_handle < 0)
        return;
    ::unlinkat(m_handle, QFile::encodeName(m_name).constData(), 0);
    ::close(m_handle);
    ::rmdir(QFile::encodeName(m_folder).constData());
}

bool StagedProgram::copy(const QString &download, std::filesystem::perms mode, QString *error)
{
    if (m_handle < 0) {
        *error = m_error;
        return false;
    }
    QFile from(download);
    if (!from.open(QIODevice::ReadOnly)) {
        *error = from.errorString();
        return false;
    }
    const int to = ::openat(m_handle, QFile::encodeName(m_name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
    if (to < 0) {
        *error = systemError();
        return false;
    }
    bool ok = true;
    while (ok && !from.atEnd()) {
        const QByteArray block = from.read(1 << 20);
        ok = !block.isEmpty() || from.atEnd();
        for (qsizetype done = 0; ok && done < block.size();) {
            const ssize_t n = ::write(to, block.constData() + done, size_t(block.size() - done));
            ok = n > 0 || (n < 0 && errno == EINTR);
            done += std::max<ssize_t>(n, 0);
        }
    }
    ok = ok && ::fchmod(to, mode_t(mode) & 07777) == 0 && ::fsync(to) == 0;
    if (!ok)
        *error = from.error() != QFileDevice::NoError ? from.errorString() : systemError();
    ::close(to);
    return ok;
}

QString StagedProgram::path() const
{
    return QDir(m_folder).filePath(m_name);
}

bool StagedProgram::install(const QString &programFile, QString *error)
{
    if (::renameat(m_handle, QFile::encodeName(m_name).constData(), AT_FDCWD,
                   QFile::encodeName(programFile).constData()) != 0) {
        *error = systemError();
        return false;
    }
    return true;
}
