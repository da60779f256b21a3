#include "updatesignature.h"

#include <QFile>
#include <sodium.h>

namespace UpdateSignature
{

namespace
{

bool ready()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

bool verifyBytes(const QByteArray &publicKey, const unsigned char *data, qint64 size,
                 const QByteArray &signature)
{
    return ready() && publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           signature.size() == crypto_sign_BYTES &&
           crypto_sign_verify_detached(bytes(signature), data, quint64(size), bytes(publicKey)) ==
               0;
}

} // namespace

static_assert(PublicKeySize == crypto_sign_PUBLICKEYBYTES && SignatureSize == crypto_sign_BYTES);

KeyPair generate()
{
    KeyPair k;
    if (!ready())
        return k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(k.publicKey.data()),
                        reinterpret_cast<unsigned char *>(k.secretKey.data()));
    return k;
}

QByteArray sign(const QByteArray &secretKey, const QByteArray &data)
{
    if (!ready() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytes(data),
                         quint64(data.size()), bytes(secretKey));
    return signature;
}

bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature)
{
    return verifyBytes(publicKey, bytes(data), data.size(), signature);
}

bool verifyFile(const QByteArray &publicKey, const QString &path, const QByteArray &signature)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0) // an empty file cannot be mapped
        return verify(publicKey, QByteArray(), signature);
    const uchar *data = file.map(0, file.size());
    return data && verifyBytes(publicKey, data, file.size(), signature);
}

} // namespace UpdateSignature
