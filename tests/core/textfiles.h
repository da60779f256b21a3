#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Raw file access for the tests that check what lies on disk byte for byte.
namespace textfiles
{

inline void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace textfiles
