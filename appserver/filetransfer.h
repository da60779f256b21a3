#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QString>

// Client file names are confined to the company's own transfer folder: a plain
// file name, nothing that climbs out of it, names a device or follows a link
// elsewhere. What the folder takes is capped, per file and in all. Every
// refusal and failure is thrown as RemoteError.
class TransferFolder
{
public:
    struct Caps {
        qint64 maxFileBytes;
        qint64 maxFolderBytes;
        qint64 maxFolderFiles;
    };

    // The company's folder under the server's transfer folder, made when missing.
    TransferFolder(const QString &root, const QString &company, Caps caps);
    ~TransferFolder(); // removes what this session's unfinished uploads left
    TransferFolder(const TransferFolder &) = delete;
    TransferFolder &operator=(const TransferFolder &) = delete;

    // Removes the pieces of uploads, unpacking and backups that a stopped server
    // left in the companies' folders, and the files its restores had brought in.
    static void removeLeftovers(const QString &root);

    QString path() const { return m_path; }
    qint64 maxFileBytes() const { return m_caps.maxFileBytes; }
    qint64 room() const; // the bytes the folder may still take
    // Throws unless the folder may take one more file (none is under the name yet).
    void checkNewFile(const QString &name) const;
    // A file the server has written into the folder (a backup, an archive) stays only
    // within the folder's cap: past it the file is removed and the refusal thrown.
    void keepWithinRoom(const QString &path) const;
    // The absolute path for a client's file name.
    QString resolve(const QString &name) const;

    struct Chunk {
        qint64 total = 0; // the file's size
        QByteArray data;
    };
    Chunk read(const QString &name, qint64 offset, qint64 maxBytes) const;
    // An upload is written beside its name and appears under it when complete.
    void write(const QString &name, qint64 offset, const QByteArray &data, bool last);
    void remove(const QString &name) const;

    // A new file's path for the name, unique in the folder: the name itself when no
    // file has it, else the name with a number. The file is made empty at once, so no
    // other session takes the same name. Archives made in this session keep the
    // file under the name asked for (archiveName()).
    QString reserveUnique(const QString &name);
    // The name under which an archive holds the file at `path`.
    QString archiveName(const QString &path) const;

    // What a restore brings into the folder (an uploaded archive, the backup unpacked from
    // it) serves that one session: noted here just before the file at `path` takes
    // `name`, it goes when the session ends, or at the server's next start when the server
    // was stopped first, unless it was removed or replaced meanwhile.
    void noteRestoreFile(const QString &path, const QString &name);

private:
    struct Usage {
        qint64 bytes = 0;
        qint64 files = 0;
    };
    Usage usage() const;
    QString fullMessage(const QString &name) const;

    QString m_path;
    Caps m_caps;
    // Removes the files of `folder` that a journal of restore files lists, and the journal.
    static void removeNoted(const QString &journal, const QDir &folder);

    QSet<QString> m_unfinished;           // the part files of this session's uploads
    QString m_journal;                    // lists the files this session's restores brought in
    QHash<QString, QString> m_askedNames; // reserved path -> the name asked for
};
