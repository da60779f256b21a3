/*
 * Wraps libsodium's Ed25519 detached signing and SHA-256 for update manifests. Each function first
 * calls ready(), which initializes libsodium once and keeps whether that worked. On failure every
 * function returns an empty result or false without calling the library.
 */
#include "updatesignature.h"

#include <sodium.h>

namespace UpdateSignature
{

namespace
{

bool ready()
{
    // A function-local static runs sodium_init once, even across threads, and later calls reuse
    // its result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

} // namespace

// Ties the header's sizes to libsodium's, so buffers sized from the header match what the library
// writes.
static_assert(PublicKeySize == crypto_sign_PUBLICKEYBYTES && SignatureSize == crypto_sign_BYTES &&
              Sha256Size == crypto_hash_sha256_BYTES);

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
    // The size checks come first so the library never reads past a short key or signature.
    return ready() && publicKey.size() == crypto_sign_PUBLICKEYBYTES &&
           signature.size() == crypto_sign_BYTES &&
           crypto_sign_verify_detached(bytes(signature), bytes(data), quint64(data.size()),
                                       bytes(publicKey)) == 0;
}

QByteArray sha256(QByteArrayView data)
{
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    if (!ready())
        return {};
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(digest.data()),
                       reinterpret_cast<const unsigned char *>(data.data()), quint64(data.size()));
    return digest;
}

} // namespace UpdateSignature
