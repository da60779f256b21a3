#pragma once

#include "updatesettings.h"
#include "updatesignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

// A program folder with an old main program in it, and the new program the maker signed.
// The main program bears a name of this test run's own, so that nobody else's running
// program stops the updater.
struct UpdateSite {
    QTemporaryDir dir;
    UpdateSignature::KeyPair keys = UpdateSignature::generate();
    QByteArray oldProgram = "#!/bin/sh\necho old\n";
    QByteArray newProgram;
    QString programName =
        QStringLiteral("prn") + QString::number(QCoreApplication::applicationPid(), 36);

    explicit UpdateSite(int newSize = 20000)
    {
        QRandomGenerator random(newSize);
        for (int i = 0; i < newSize; ++i)
            newProgram += char(random.bounded(256));
        writeFile(program(), oldProgram);
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QByteArray signature() const { return UpdateSignature::sign(keys.secretKey, newProgram); }

    UpdateSettings settings(quint16 port) const
    {
        UpdateSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        s.folder = dir.path();
        s.programName = programName;
        s.publicKey = keys.publicKey;
        s.lineTimeoutMs = 300;
        s.blockTimeoutMs = 300;
        return s;
    }

    QString program() const { return QDir(dir.path()).filePath(programName); }
    QString temp() const { return QDir(dir.path()).filePath(QStringLiteral("file.tmp")); }

    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};
