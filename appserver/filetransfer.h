#pragma once

#include <QByteArray>
#include <QString>

// Client file names are confined to the transfer folder: a plain file name,
// nothing that climbs out of it, names a device or follows a link elsewhere.
// Every refusal and failure is thrown as RemoteError.
class TransferFolder
{
public:
    explicit TransferFolder(const QString &path);
    QString path() const { return m_path; }
    // The absolute path for a client's file name.
    QString resolve(const QString &name) const;

    struct Chunk
    {
        qint64 total = 0; // the file's size
        QByteArray data;
    };
    Chunk read(const QString &name, qint64 offset, qint64 maxBytes) const;
    // An upload is written beside its name and appears under it when complete.
    void write(const QString &name, qint64 offset, const QByteArray &data, bool last) const;
    void remove(const QString &name) const;

private:
    QString m_path;
};
