#pragma once

#include "programmark.h"
#include "updatemanifest.h"
#include "updatesettings.h"
#include "updatesignature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

// A program folder with an old main program in it, and the next version the maker signed.
// The main program bears a name of this test run's own, so that nobody else's running
// program stops the updater.
struct UpdateSite {
    static constexpr qint64 InstalledVersion = 20120009;

    QTemporaryDir dir;
    UpdateSignature::KeyPair keys = UpdateSignature::generate();
    QString programName =
        QStringLiteral("prn") + QString::number(QCoreApplication::applicationPid(), 36);
    // A script that says "old" when it starts, marked as the installed version.
    QByteArray oldProgram = "#!/bin/sh\n# " + mark(programName, InstalledVersion) + "\necho old\n";
    QByteArray newProgram;

    explicit UpdateSite(int newSize = 20000)
        : newProgram(programBytes(programName, InstalledVersion + 1, newSize))
    {
        writeFile(program(), oldProgram);
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The manifest of the new program, signed as the maker publishes it.
    QByteArray manifest() const
    {
        return UpdateManifest::describing(newProgram)->signedWith(keys.secretKey);
    }
    // A manifest the maker signed for any bytes, naming what it is told.
    QByteArray manifestFor(const ProgramMark::Identity &identity, const QByteArray &bytes) const
    {
        return UpdateManifest::describing(identity, bytes).signedWith(keys.secretKey);
    }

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

    // What the installed program says when it starts.
    QByteArray programOutput() const
    {
        QProcess run;
        run.start(program(), {});
        return run.waitForFinished() ? run.readAllStandardOutput() : QByteArray();
    }

    // The mark a program carries, without the byte that ends it.
    static QByteArray mark(const QString &program, qint64 version)
    {
        const std::string name = program.toStdString();
        return QByteArray(ProgramMark::make(name, version).bytes);
    }
    // `size` bytes of no meaning with the mark of `program` in their middle.
    static QByteArray programBytes(const QString &program, qint64 version, int size)
    {
        QByteArray bytes = randomBytes(quint32(size), size);
        const QByteArray ended = mark(program, version) + '\0';
        return bytes.replace(size / 2, ended.size(), ended);
    }
    static QByteArray randomBytes(quint32 seed, int size)
    {
        QRandomGenerator random(seed);
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes += char(random.bounded(256));
        return bytes;
    }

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
