#include "backupzip.h"

#include "remoteerror.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <zip.h>

namespace
{

// Fast deflate: a backup is packed while the operator waits, and database pages
// shrink well even at the lowest level.
constexpr zip_uint32_t DeflateLevel = 1;
constexpr qint64 CopyChunk = 1024 * 1024;
// The archives hold one backup file; a few more entries are tolerated, not thousands.
constexpr zip_int64_t MaxEntries = 64;
// Each file packed here carries its SHA-256 in its entry's comment: the zip's own
// CRC guards the packed bytes only, not the file that was packed.
const QByteArray ChecksumTag("sha256:");
constexpr auto ChecksumMethod = QCryptographicHash::Sha256;

QString zipMessage(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString openMessage(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = zipMessage(&error);
    zip_error_fini(&error);
    return text;
}

class Archive
{
public:
    Archive(const QString &path, int flags) : m_name(QFileInfo(path).fileName())
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), flags, &code);
        if (!m_zip)
            throw RemoteError(
                QStringLiteral("压缩文件%1无法打开：文件已损坏或不是压缩文件").arg(m_name),
                openMessage(code));
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;
    operator zip_t *() const { return m_zip; }

    [[noreturn]] void fail(const QString &what) const
    {
        throw RemoteError(QStringLiteral("压缩文件%1%2").arg(m_name, what),
                          zipMessage(zip_get_error(m_zip)));
    }

    void close()
    {
        if (zip_close(m_zip) != 0)
            fail(QStringLiteral("无法写入"));
        m_zip = nullptr;
    }

private:
    zip_t *m_zip = nullptr;
    QString m_name;
};

// The last part of an entry's name, whichever separator the packing program used.
QString plainName(const QString &entry)
{
    const qsizetype cut = std::max(entry.lastIndexOf(u'/'), entry.lastIndexOf(u'\\'));
    return entry.mid(cut + 1);
}

// The checksum an entry was packed with; empty for an archive made elsewhere.
QByteArray packedChecksum(const Archive &archive, zip_uint64_t index)
{
    zip_uint32_t size = 0;
    const char *comment = zip_file_get_comment(archive, index, &size, ZIP_FL_ENC_RAW);
    const QByteArray text = comment ? QByteArray(comment, size) : QByteArray();
    return text.startsWith(ChecksumTag) ? text.mid(ChecksumTag.size()).toLower() : QByteArray();
}

QByteArray fileChecksum(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(ChecksumMethod);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw RemoteError(QStringLiteral("无法读取文件%1").arg(QFileInfo(path).fileName()));
    return hash.result().toHex();
}

// Answers the bytes written; an entry that would pass `maxBytes` is refused
// before more than that is written, whatever size the archive claims for it.
qint64 extractEntry(const Archive &archive, zip_uint64_t index, const QString &entry,
                    const QString &target, qint64 maxBytes)
{
    zip_file_t *in = zip_fopen_index(archive, index, 0);
    if (!in)
        archive.fail(QStringLiteral("中的%1无法读取").arg(entry));
    QFile out(target);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray buffer(CopyChunk, Qt::Uninitialized);
    QCryptographicHash hash(ChecksumMethod);
    zip_int64_t n = 0;
    qint64 written = 0;
    while (ok && (n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        written += n;
        if (written > maxBytes) {
            zip_fclose(in);
            throw RemoteError(
                QStringLiteral("压缩文件中的%1解压后超过服务器允许的大小").arg(entry));
        }
        hash.addData(QByteArrayView(buffer.constData(), n));
        ok = out.write(buffer.constData(), n) == n;
    }
    // The checksum of the entry is tested as its end is read: a damaged entry fails here.
    // The library's own text goes to the log only.
    const QString detail = n < 0 ? zipMessage(zip_file_get_error(in)) : QString();
    QString reason = detail.isEmpty() ? QString() : QStringLiteral("无法解压");
    if (zip_fclose(in) != 0 && reason.isEmpty())
        reason = QStringLiteral("校验失败");
    if (!ok)
        throw RemoteError(QStringLiteral("无法写入文件%1").arg(entry), out.errorString());
    const QByteArray expected = packedChecksum(archive, index);
    if (reason.isEmpty() && !expected.isEmpty() && hash.result().toHex() != expected)
        reason = QStringLiteral("文件内容与备份时的校验和不符");
    if (!reason.isEmpty())
        throw RemoteError(QStringLiteral("压缩文件中的%1已损坏：%2").arg(entry, reason), detail);
    return written;
}

} // namespace

void backupzip::pack(const QString &archivePath, const QStringList &files,
                     const TransferFolder &folder)
{
    for (const QString &file : files) {
        if (!QFileInfo(file).isFile())
            throw RemoteError(QStringLiteral("找不到文件%1").arg(QFileInfo(file).fileName()));
    }
    if (!QFileInfo::exists(archivePath))
        folder.checkNewFile(QFileInfo(archivePath).fileName());
    QFile::remove(archivePath);
    Archive archive(archivePath, ZIP_CREATE | ZIP_TRUNCATE);
    for (const QString &file : files) {
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
        if (!source)
            archive.fail(QStringLiteral("无法加入%1").arg(QFileInfo(file).fileName()));
        const zip_int64_t index =
            zip_file_add(archive, folder.archiveName(file).toUtf8().constData(), source,
                         ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            archive.fail(QStringLiteral("无法加入%1").arg(QFileInfo(file).fileName()));
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, DeflateLevel);
        const QByteArray checksum = ChecksumTag + fileChecksum(file);
        if (zip_file_set_comment(archive, zip_uint64_t(index), checksum.constData(),
                                 zip_uint16_t(checksum.size()), 0) != 0)
            archive.fail(QStringLiteral("无法加入%1").arg(QFileInfo(file).fileName()));
    }
    archive.close();
    folder.keepWithinRoom(archivePath);
}

QStringList backupzip::unpack(const QString &archivePath, TransferFolder &folder)
{
    Archive archive(archivePath, ZIP_RDONLY | ZIP_CHECKCONS);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0)
        throw RemoteError(
            QStringLiteral("压缩文件%1中没有文件").arg(QFileInfo(archivePath).fileName()));
    if (count > MaxEntries)
        throw RemoteError(
            QStringLiteral("压缩文件%1中的文件太多").arg(QFileInfo(archivePath).fileName()));
    // Every entry is unpacked beside its final name first; only when all of them
    // came out whole do they take their names.
    QList<std::pair<QString, QString>> written; // part file, final file
    auto discard = [&written] {
        for (const auto &file : std::as_const(written))
            QFile::remove(file.first);
    };
    QStringList names;
    qint64 room = folder.room();
    try {
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            if (!raw)
                archive.fail(QStringLiteral("的目录无法读取"));
            const QString entry = QString::fromUtf8(raw);
            if (entry.endsWith(u'/') || entry.endsWith(u'\\'))
                continue; // a folder: nothing to write
            const QString name = plainName(entry);
            const QString target = folder.resolve(name);
            if (names.contains(name, Qt::CaseInsensitive))
                throw RemoteError(QStringLiteral("压缩文件中有两个文件都叫%1").arg(name));
            if (!QFileInfo::exists(target))
                folder.checkNewFile(name); // the parts written so far count too
            const QString part = target + QStringLiteral(".unzip");
            written.append({part, target});
            room -= extractEntry(archive, zip_uint64_t(i), entry, part,
                                 std::min(folder.maxFileBytes(), room));
            names << name;
        }
    } catch (...) {
        discard();
        throw;
    }
    for (const auto &[part, target] : std::as_const(written)) {
        folder.noteRestoreFile(part, QFileInfo(target).fileName());
        QFile::remove(target);
        if (!QFile::rename(part, target)) {
            discard();
            throw RemoteError(QStringLiteral("无法写入文件%1").arg(QFileInfo(target).fileName()));
        }
    }
    return names;
}
