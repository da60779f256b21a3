#include "filetransfer.h"

#include "remoteerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

[[noreturn]] void refuse(const QString &name)
{
    throw RemoteError(QStringLiteral("文件名不允许：%1").arg(name));
}

// Opens a regular file only, without following a link in the last step and
// without waiting on a pipe: whatever was put under the name after it was
// checked still leads nowhere.
bool openPlainFile(QFile &file, const QString &path, int flags, QIODevice::OpenMode mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

const QString PartSuffix = QStringLiteral(".part");
// How many files of one name the folder may hold at once, numbered.
constexpr int MaxSameNames = 1000;
// What an upload, an unpacking and a backup write before a file takes its name.
const QStringList UnfinishedPatterns{QStringLiteral("*.part"), QStringLiteral("*.unzip"),
                                     QStringLiteral("*.writing")};

// Each session's list of the files its restores brought in lies in this folder beside the
// companies' folders (no company's folder name holds a '#'), named after its company's folder,
// a '#' and the session's own mark. A line holds the file's inode and time of last writing in
// nanoseconds, then its name.
const QString JournalFolder = QStringLiteral("#restores");

struct FileIdentity {
    quint64 inode = 0;
    qint64 changedNs = 0;
    bool operator==(const FileIdentity &) const = default;
};

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(st.st_ino),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// One folder per company, named after its connection name (compared without
// regard to case), every character that is not a plain letter or digit encoded.
QString folderName(const QString &company)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(company.trimmed().toLower(), {}, "."));
}

// The sessions of a company write into one folder: each checks the room left and
// writes its block under the folder's lock, so two uploads at once cannot both take
// the last of it.
QMutex &folderLock(const QString &path)
{
    static QMutex registryMutex;
    static QHash<QString, std::shared_ptr<QMutex>> locks;
    const QMutexLocker lock(&registryMutex);
    std::shared_ptr<QMutex> &folder = locks[path];
    if (!folder)
        folder = std::make_shared<QMutex>();
    return *folder;
}

} // namespace

TransferFolder::TransferFolder(const QString &root, const QString &company, Caps caps)
    : m_path(QDir::cleanPath(root + u'/' + folderName(company))), m_caps(caps)
{
    QDir().mkpath(m_path);
}

TransferFolder::~TransferFolder()
{
    for (const QString &part : std::as_const(m_unfinished))
        QFile::remove(part);
    if (!m_journal.isEmpty())
        removeNoted(m_journal, m_path);
}

void TransferFolder::noteRestoreFile(const QString &path, const QString &name)
{
    const std::optional<FileIdentity> identity = identityOf(path);
    if (!identity)
        return;
    if (m_journal.isEmpty()) {
        const QDir journals(QFileInfo(m_path).path() + u'/' + JournalFolder);
        QDir().mkpath(journals.path());
        m_journal =
            journals.filePath(QFileInfo(m_path).fileName() + u'#' + QString::number(::getpid()) +
                              u'-' + QString::number(quintptr(this), 16));
    }
    QFile journal;
    const QByteArray line = QByteArray::number(identity->inode) + ' ' +
                            QByteArray::number(identity->changedNs) + ' ' + name.toUtf8() + '\n';
    // Without the note the restore still goes on; the file then stays until it is removed.
    if (!openPlainFile(journal, m_journal, O_WRONLY | O_CREAT | O_APPEND, QIODevice::Append) ||
        journal.write(line) != line.size())
        std::fprintf(stderr, "appserver: %s is not noted for removal: %s\n", qPrintable(name),
                     qPrintable(journal.errorString()));
}

// A file is removed only while it is the one noted: one the client removed and another
// session wrote again under the name stays.
void TransferFolder::removeNoted(const QString &journalPath, const QDir &folder)
{
    QFile journal;
    if (openPlainFile(journal, journalPath, O_RDONLY, QIODevice::ReadOnly)) {
        for (const QByteArray &line : journal.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() < 3)
                continue;
            const QString name =
                QFileInfo(QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2)))
                    .fileName();
            const QString path = folder.filePath(name);
            if (!name.isEmpty() &&
                identityOf(path) == FileIdentity{fields[0].toULongLong(), fields[1].toLongLong()})
                QFile::remove(path);
        }
    }
    QFile::remove(journalPath);
}

void TransferFolder::removeLeftovers(const QString &root)
{
    const QDir top(root);
    for (const QString &company : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir folder(top.filePath(company));
        for (const QString &file : folder.entryList(UnfinishedPatterns, QDir::Files))
            folder.remove(file);
    }
    const QDir journals(top.filePath(JournalFolder));
    for (const QString &journal : journals.entryList(QDir::Files))
        removeNoted(journals.filePath(journal), top.filePath(journal.section(u'#', 0, 0)));
}

TransferFolder::Usage TransferFolder::usage() const
{
    Usage used;
    for (const QFileInfo &file : QDir(m_path).entryInfoList(QDir::Files | QDir::Hidden)) {
        used.bytes += file.size();
        ++used.files;
    }
    return used;
}

qint64 TransferFolder::room() const
{
    return m_caps.maxFolderBytes - usage().bytes;
}

QString TransferFolder::fullMessage(const QString &name) const
{
    return QStringLiteral("服务器上的传输文件夹已满（%1 字节），无法写入文件%2")
        .arg(m_caps.maxFolderBytes)
        .arg(name);
}

void TransferFolder::checkNewFile(const QString &name) const
{
    if (usage().files >= m_caps.maxFolderFiles)
        throw RemoteError(QStringLiteral("服务器上的传输文件夹已有 %1 个文件，无法再写入文件%2，"
                                         "请先删除不用的文件")
                              .arg(m_caps.maxFolderFiles)
                              .arg(name));
}

void TransferFolder::keepWithinRoom(const QString &path) const
{
    const QMutexLocker lock(&folderLock(m_path));
    if (room() >= 0)
        return;
    QFile::remove(path);
    throw RemoteError(fullMessage(QFileInfo(path).fileName()));
}

QString TransferFolder::resolve(const QString &name) const
{
    static const QRegularExpression device(
        QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString n = name.trimmed();
    bool bad = n.isEmpty() || n == QLatin1String(".") || n.contains(QLatin1String("..")) ||
               n.contains(u'/') || n.contains(u'\\') || n.contains(u':') ||
               device.match(n).hasMatch() || n.size() > 200;
    for (QChar c : n)
        bad = bad || c.unicode() < 0x20;
    if (bad)
        refuse(name);
    const QString full = m_path + u'/' + n;
    QFileInfo info(full);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        refuse(name);
    const QString folder = QFileInfo(m_path).canonicalFilePath();
    if (info.exists() && QFileInfo(info.canonicalFilePath()).absolutePath() != folder)
        refuse(name);
    return full;
}

TransferFolder::Chunk TransferFolder::read(const QString &name, qint64 offset,
                                           qint64 maxBytes) const
{
    QFile file;
    if (!openPlainFile(file, resolve(name), O_RDONLY, QIODevice::ReadOnly))
        throw RemoteError(QStringLiteral("找不到文件 %1").arg(name));
    if (offset < 0 || offset > file.size() || !file.seek(offset))
        throw RemoteError(QStringLiteral("文件位置无效"));
    return {file.size(), file.read(maxBytes)};
}

void TransferFolder::write(const QString &name, qint64 offset, const QByteArray &data, bool last)
{
    const QString target = resolve(name);
    const QString partPath = target + PartSuffix;
    auto abandon = [&](const QString &message) {
        QFile::remove(partPath);
        m_unfinished.remove(partPath);
        throw RemoteError(message);
    };
    // Checked before the block is written: a client cannot fill the server's disk.
    if (offset + data.size() > m_caps.maxFileBytes)
        abandon(QStringLiteral("文件%1超过服务器允许的大小（%2 字节）")
                    .arg(name)
                    .arg(m_caps.maxFileBytes));
    const QMutexLocker reserved(&folderLock(m_path));
    if (data.size() > room())
        abandon(fullMessage(name));
    if (offset == 0 && !QFileInfo::exists(target) && !QFileInfo::exists(partPath))
        checkNewFile(name);
    QFile part;
    const int truncate = offset == 0 ? O_TRUNC : 0;
    m_unfinished.insert(partPath);
    if (!openPlainFile(part, partPath, O_RDWR | O_CREAT | truncate, QIODevice::ReadWrite) ||
        part.size() != offset || !part.seek(offset) || part.write(data) != data.size() ||
        !part.flush())
        throw RemoteError(QStringLiteral("无法写入文件 %1").arg(name));
    part.close();
    if (!last)
        return;
    noteRestoreFile(partPath, QFileInfo(target).fileName());
    // rename() replaces whatever stands under the name, a link included,
    // without following it.
    if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target).constData()) !=
        0)
        throw RemoteError(QStringLiteral("无法写入文件 %1").arg(name));
    m_unfinished.remove(partPath);
}

void TransferFolder::remove(const QString &name) const
{
    const QString path = resolve(name);
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw RemoteError(QStringLiteral("无法删除文件 %1").arg(name));
}

QString TransferFolder::reserveUnique(const QString &name)
{
    const QString asked = QFileInfo(resolve(name)).fileName();
    const QMutexLocker reserved(&folderLock(m_path));
    checkNewFile(asked);
    for (int number = 1; number <= MaxSameNames; ++number) {
        const QString candidate =
            number == 1 ? asked : QStringLiteral("%1_%2").arg(asked).arg(number);
        const QString path = resolve(candidate);
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        ::close(fd);
        m_askedNames.insert(path, asked);
        return path;
    }
    throw RemoteError(QStringLiteral("无法写入文件 %1").arg(name));
}

QString TransferFolder::archiveName(const QString &path) const
{
    return m_askedNames.value(path, QFileInfo(path).fileName());
}
