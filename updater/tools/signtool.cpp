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
#include "stagedprogram.h"
#include "updatemanifest.h"
#include "updatesignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

int sign(const QString &secretFile, const QString &dataFile)
{
    QFile secret(secretFile);
    if (!secret.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能读取%1：%2").arg(secretFile, secret.errorString()));
    // One copy beside the file, only this user's: what is tried and what is signed are its
    // bytes, whatever happens to the file meanwhile.
    const QFileInfo data(dataFile);
    StagedProgram staged(data.absolutePath(), data.fileName());
    QString error;
    if (!staged.copy(dataFile, std::filesystem::perms::owner_all, &error))
        return fail(QStringLiteral("不能读取%1：%2").arg(dataFile, error));
    const ReleaseCheck::Result check = ReleaseCheck::examine(staged, ReleaseCheck::StartLimitMs);
    if (!check.ok())
        return fail(check.reason(dataFile) + QStringLiteral("，不签名。"));
    const UpdateManifest manifest = UpdateManifest::describing(check.identity, staged.bytes());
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
