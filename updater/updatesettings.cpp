/*
 * Builds the settings from values fixed at build time and derives the download address and the
 * temporary and program file paths inside the given folder.
 */
#include "updatesettings.h"

#include "programmark.h"

#include <QDir>

UpdateSettings UpdateSettings::builtIn(const QString &folder)
{
    UpdateSettings s;
    s.host = QStringLiteral(QINTRA_UPDATE_SERVER);
    s.port = QINTRA_UPDATE_PORT;
    s.folder = folder;
    s.programName = QString::fromLatin1(ProgramMark::MainProgram);
    // A build without a key yields an empty key here.
    s.publicKey = QByteArray::fromHex(QINTRA_UPDATE_PUBLIC_KEY);
    return s;
}

QString UpdateSettings::url() const
{
    return QStringLiteral("http://") + host + QStringLiteral("/print-net.dat");
}

QString UpdateSettings::programFile() const
{
    return QDir(folder).filePath(programName);
}

QString UpdateSettings::tempFile() const
{
    return QDir(folder).filePath(QStringLiteral("file.tmp"));
}
