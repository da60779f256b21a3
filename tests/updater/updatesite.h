#pragma once

#include "programmark.h"
#include "updatemanifest.h"
#include "updatesettings.h"
#include "updatesignature.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

// A program folder with an old main program in it, and the next version as the maker signs
// and publishes it. The programs are small programs of this machine built with a mark (see
// markedprogram/main.cpp); the manifests are made by the maker's signing tool.
struct UpdateSite {
    static constexpr qint64 InstalledVersion = 20120009;

    QTemporaryDir dir;
    QTemporaryDir maker; // where the maker signs, with the secret key
    // One key pair for the whole run, so that a manifest the tool made once serves again.
    const UpdateSignature::KeyPair &keys = makerKeys();
    QString programName = QString::fromLatin1(ProgramMark::MainProgram);
    QByteArray oldProgram = marked(QStringLiteral("installed"));
    QByteArray newProgram;

    // The new program, its file made `newSize` bytes long with bytes it never reads, so that
    // downloads of several blocks can be cut and resumed.
    explicit UpdateSite(int newSize = 80000)
        : newProgram(padded(marked(QStringLiteral("next")), newSize))
    {
        writeFile(program(), oldProgram);
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        writeFile(secretKey(), keys.secretKey.toHex() + '\n');
    }

    QString secretKey() const { return maker.filePath(QStringLiteral("update.key")); }

    // What the signing tool says when it is asked to sign `bytes` as the maker publishes them:
    // the signed manifest, or none with the tool's refusal in `refusal`.
    QByteArray sign(const QByteArray &bytes, QString *refusal = nullptr) const
    {
        const QString file = maker.filePath(QStringLiteral("print-net.dat"));
        const QString manifestFile = file + QStringLiteral(".manifest");
        QFile::remove(manifestFile);
        writeFile(file, bytes);
        QProcess tool;
        tool.start(QStringLiteral(QINTRA_SIGN_TOOL), {QStringLiteral("sign"), secretKey(), file});
        tool.waitForFinished();
        if (refusal)
            *refusal = QString::fromUtf8(tool.readAllStandardError()).trimmed();
        return tool.exitCode() == 0 ? readFile(manifestFile) : QByteArray();
    }
    // The manifest of the new program; the tool is asked once for each file.
    QByteArray manifest() const
    {
        static QHash<QByteArray, QByteArray> made;
        const QByteArray digest = UpdateSignature::sha256(newProgram);
        if (!made.contains(digest))
            made.insert(digest, sign(newProgram));
        return made.value(digest);
    }

    static const UpdateSignature::KeyPair &makerKeys()
    {
        static const UpdateSignature::KeyPair keys = UpdateSignature::generate();
        return keys;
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

    // What the installed program answers when asked its version; empty when it does not start.
    QByteArray programAnswer() const { return answerOf(program()); }
    static QByteArray answerOf(const QString &program)
    {
        QProcess run;
        run.start(program, {QString::fromLatin1(ProgramMark::VersionSwitch)});
        if (!run.waitForFinished() || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0)
            return QByteArray();
        return run.readAllStandardOutput().trimmed();
    }

    // The mark a program carries, without the byte that ends it.
    static QByteArray mark(const QString &program, qint64 version)
    {
        return ProgramMark::Prefix.data() + program.toLatin1() + ' ' + QByteArray::number(version);
    }
    // A marked program as built for the tests.
    static QByteArray marked(const QString &name)
    {
        return readFile(QDir(QStringLiteral(QINTRA_MARKED_PROGRAMS)).filePath(name));
    }
    static QByteArray padded(const QByteArray &program, int size)
    {
        return program + randomBytes(quint32(size), int(size - program.size()));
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
