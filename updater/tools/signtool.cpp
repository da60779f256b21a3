// upgrade-sign: the maker's tool for publishing an update.
//   upgrade-sign keygen SECRET_KEY_FILE     writes a new secret key (readable by its owner only)
//                                           and prints the public key for the build setting
//   upgrade-sign sign SECRET_KEY_FILE FILE  writes FILE.manifest, the signed manifest of FILE:
//                                           the program and version its mark names, its size
//                                           and digest. FILE is signed only when the updater
//                                           would install it: a program of this machine with
//                                           its mark in its program data, which answers that
//                                           name and version when started.
#include "releasecheck.h"
#include "updatemanifest.h"
#include "updatesignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

int fail(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

int keygen(const QString &secretFile)
{
    if (QFile::exists(secretFile))
        return fail(QStringLiteral("%1 已存在，不覆盖。").arg(secretFile));
    const UpdateSignature::KeyPair keys = UpdateSignature::generate();
    QFile file(secretFile);
    if (keys.secretKey.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(keys.secretKey.toHex() + '\n') < 0 || !file.flush())
        return fail(QStringLiteral("不能写入%1：%2").arg(secretFile, file.errorString()));
    std::printf("%s\n", keys.publicKey.toHex().constData());
    return 0;
}

// The bytes of `dataFile` as one copy, staged in a folder beside it and executable, so that
// what is checked, started and signed are the same bytes whatever happens to the file
// meanwhile.
struct Staged {
    QTemporaryDir folder;
    QString file;
    QByteArray bytes;

    explicit Staged(const QString &dataFile)
        : folder(QFileInfo(dataFile).absolutePath() + QStringLiteral("/.upgrade-sign-XXXXXX")),
          file(folder.filePath(QFileInfo(dataFile).fileName()))
    {
    }
};

bool stage(const QString &dataFile, Staged &staged, QString *error)
{
    QFile data(dataFile);
    if (!data.open(QIODevice::ReadOnly)) {
        *error = data.errorString();
        return false;
    }
    staged.bytes = data.readAll();
    if (!staged.folder.isValid()) {
        *error = staged.folder.errorString();
        return false;
    }
    QFile copy(staged.file);
    const bool ok = copy.open(QIODevice::WriteOnly) &&
                    copy.write(staged.bytes) == staged.bytes.size() &&
                    copy.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    *error = copy.errorString();
    return ok;
}

int sign(const QString &secretFile, const QString &dataFile)
{
    QFile secret(secretFile);
    if (!secret.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能读取%1：%2").arg(secretFile, secret.errorString()));
    Staged staged(dataFile);
    QString error;
    if (!stage(dataFile, staged, &error))
        return fail(QStringLiteral("不能读取%1：%2").arg(dataFile, error));
    const ReleaseCheck::Result check =
        ReleaseCheck::examine(staged.file, ReleaseCheck::StartLimitMs);
    if (!check.ok())
        return fail(check.reason(dataFile) + QStringLiteral("，不签名。"));
    const UpdateManifest manifest = UpdateManifest::describing(check.identity, staged.bytes);
    const QByteArray published =
        manifest.signedWith(QByteArray::fromHex(secret.readAll().trimmed()));
    if (published.isEmpty())
        return fail(QStringLiteral("%1里没有签名私钥。").arg(secretFile));
    QFile out(dataFile + QStringLiteral(".manifest"));
    if (!out.open(QIODevice::WriteOnly) || out.write(published) != published.size() || !out.flush())
        return fail(QStringLiteral("不能写入%1：%2").arg(out.fileName(), out.errorString()));
    std::printf("%s %lld\n", qPrintable(manifest.identity.program),
                static_cast<long long>(manifest.identity.version));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("keygen"))
        return keygen(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("sign"))
        return sign(args[2], args[3]);
    std::fputs("usage: upgrade-sign keygen SECRET_KEY_FILE\n"
               "       upgrade-sign sign SECRET_KEY_FILE FILE\n",
               stderr);
    return 2;
}
