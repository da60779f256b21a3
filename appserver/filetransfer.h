#pragma once

#include <QString>

// Client file names are confined to the transfer folder: a plain file name,
// nothing that climbs out of it, names a device or follows a link elsewhere.
class TransferFolder
{
public:
    explicit TransferFolder(const QString &path);
    QString path() const { return m_path; }
    // The absolute path for a client's file name; throws RemoteError when refused.
    QString resolve(const QString &name) const;

private:
    QString m_path;
};
