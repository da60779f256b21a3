// upgrade-sign: the maker's tool for publishing an update.
//   upgrade-sign keygen SECRET_KEY_FILE     writes a new secret key (readable by its owner only)
//                                           and prints the public key for the build setting
//   upgrade-sign sign SECRET_KEY_FILE FILE  writes FILE.sig, the detached signature of FILE
#include "updatesignature.h"

#include <QCoreApplication>
#include <QFile>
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
        return fail(QStringLiteral("%1 exists already; not overwritten").arg(secretFile));
    const UpdateSignature::KeyPair keys = UpdateSignature::generate();
    QFile file(secretFile);
    if (keys.secretKey.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(keys.secretKey.toHex() + '\n') < 0 || !file.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(secretFile, file.errorString()));
    std::printf("%s\n", keys.publicKey.toHex().constData());
    return 0;
}

int sign(const QString &secretFile, const QString &dataFile)
{
    QFile secret(secretFile);
    QFile data(dataFile);
    if (!secret.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(secretFile, secret.errorString()));
    if (!data.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(dataFile, data.errorString()));
    const QByteArray signature =
        UpdateSignature::sign(QByteArray::fromHex(secret.readAll().trimmed()), data.readAll());
    if (signature.isEmpty())
        return fail(QStringLiteral("%1 holds no secret key").arg(secretFile));
    QFile out(dataFile + QStringLiteral(".sig"));
    if (!out.open(QIODevice::WriteOnly) || out.write(signature) != signature.size() || !out.flush())
        return fail(QStringLiteral("cannot write %1: %2").arg(out.fileName(), out.errorString()));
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
