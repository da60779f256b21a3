/*
 * Implements a challenge and response on a shared secret using libsodium. deriveKeys stretches the
 * secret with Argon2id and derives a client key, a stored key and a server key from the result.
 * makeVerifier keeps only the stored key, the server key and the cost settings, which toText and
 * fromText carry as one `$`-joined string. For each login, clientProof masks the client key with
 * an HMAC over authMessage. verifyClientProof unmasks it and checks that its hash matches the
 * stored key. serverSignature gives the client an HMAC to check in return.
 */
#include "secretproof.h"

#include <QStringList>
#include <sodium.h>

#include <mutex>

namespace secretproof
{

namespace
{

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    QByteArray out(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char *>(key.constData()),
                                size_t(key.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(message.constData()),
                                  quint64(message.size()));
    crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(out.data()),
                       reinterpret_cast<const unsigned char *>(data.constData()),
                       quint64(data.size()));
    return out;
}

// The output is as long as `a`. Bytes of `a` past the end of `b` are XORed with 0 and so are
// copied unchanged.
QByteArray xorBytes(const QByteArray &a, const QByteArray &b)
{
    QByteArray out(a.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < a.size(); ++i)
        out[i] = char(a[i] ^ (i < b.size() ? b[i] : 0));
    return out;
}

} // namespace

bool initialise()
{
    // The static local is initialised once, thread-safely. Later calls return the first result
    // without calling sodium_init again.
    static int result = sodium_init();
    return result >= 0;
}

QByteArray randomBytes(int n)
{
    // Starts libsodium before randombytes_buf draws from it.
    initialise();
    QByteArray out(n, Qt::Uninitialized);
    randombytes_buf(out.data(), size_t(n));
    return out;
}

QString Verifier::toText() const
{
    // The fields are "argon2id", opslimit, memlimit, then base64 of salt, stored key and server
    // key. Base64 has no `$`, so fromText can split on it without ambiguity.
    return QStringList{QStringLiteral("argon2id"),
                       QString::number(opsLimit),
                       QString::number(memLimit),
                       QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(storedKey.toBase64()),
                       QString::fromLatin1(serverKey.toBase64())}
        .join(u'$');
}

std::optional<Verifier> Verifier::fromText(const QString &text)
{
    const QStringList p = text.split(u'$');
    if (p.size() != 6 || p[0] != QLatin1String("argon2id"))
        return std::nullopt;
    Verifier v;
    bool ok1 = false, ok2 = false;
    v.opsLimit = p[1].toULongLong(&ok1);
    v.memLimit = p[2].toULongLong(&ok2);
    v.salt = QByteArray::fromBase64(p[3].toLatin1());
    v.storedKey = QByteArray::fromBase64(p[4].toLatin1());
    v.serverKey = QByteArray::fromBase64(p[5].toLatin1());
    // Rejects unparsable limits and keys of the wrong length. 32 bytes is the size of both SHA-256
    // and HMAC-SHA-256 output.
    if (!ok1 || !ok2 || v.salt.size() != crypto_pwhash_SALTBYTES || v.storedKey.size() != 32 ||
        v.serverKey.size() != 32)
        return std::nullopt;
    return v;
}

ClientKeys deriveKeys(const QString &secret, const QByteArray &salt, quint64 opsLimit,
                      quint64 memLimit)
{
    initialise();
    // Every connection of one process to one company derives the same key:
    // remember the last one instead of spending the Argon2id cost again.
    static std::mutex mutex;
    static QByteArray lastInput;
    static ClientKeys lastKeys;
    // NUL separators keep the fields apart, so a change to any input misses the cache.
    QByteArray input = secret.toUtf8() + '\0' + salt + '\0' + QByteArray::number(opsLimit) + '\0' +
                       QByteArray::number(memLimit);
    // The lock is held across the whole derivation. A second caller with the same input waits,
    // then takes the cached keys.
    std::lock_guard lock(mutex);
    if (input == lastInput)
        return lastKeys;
    QByteArray salted(32, Qt::Uninitialized);
    QByteArray pw = secret.toUtf8();
    // A bad salt length or a failed crypto_pwhash returns empty keys and leaves the cache
    // untouched.
    if (salt.size() != crypto_pwhash_SALTBYTES ||
        crypto_pwhash(reinterpret_cast<unsigned char *>(salted.data()), 32, pw.constData(),
                      quint64(pw.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                      opsLimit, size_t(memLimit), crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    ClientKeys k;
    // Both keys come from one 32-byte Argon2id output under different labels. The stored key is
    // only a hash of the client key.
    k.clientKey = hmac(salted, "Client Key");
    k.storedKey = sha256(k.clientKey);
    k.serverKey = hmac(salted, "Server Key");
    lastInput = input;
    lastKeys = k;
    return k;
}

Verifier makeVerifier(const QString &secret)
{
    Verifier v;
    v.salt = randomBytes(crypto_pwhash_SALTBYTES);
    // The cost is stored in the verifier, so later derivations repeat exactly this work.
    v.opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    v.memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
    ClientKeys k = deriveKeys(secret, v.salt, v.opsLimit, v.memLimit);
    v.storedKey = k.storedKey;
    v.serverKey = k.serverKey;
    return v;
}

QByteArray authMessage(const QString &connectionName, const QByteArray &clientNonce,
                       const QByteArray &serverNonce)
{
    // The name is trimmed and lowercased, so " Shop" and "shop" give the same message.
    return connectionName.trimmed().toLower().toUtf8() + '\0' + clientNonce + '\0' + serverNonce;
}

QByteArray clientProof(const ClientKeys &keys, const QByteArray &message)
{
    return xorBytes(keys.clientKey, hmac(keys.storedKey, message));
}

QByteArray serverSignature(const QByteArray &serverKey, const QByteArray &message)
{
    return hmac(serverKey, message);
}

bool verifyClientProof(const Verifier &v, const QByteArray &message, const QByteArray &proof)
{
    // A proof must be as long as the client key. Otherwise the XOR would yield a key of the wrong
    // length.
    if (proof.size() != 32)
        return false;
    // Undoing the XOR with the same HMAC recovers a value whose SHA-256 equals the stored key only
    // if the proof was made from the true client key.
    QByteArray clientKey = xorBytes(proof, hmac(v.storedKey, message));
    return equalConstantTime(sha256(clientKey), v.storedKey);
}

bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // Checks sizes first because sodium_memcmp compares a fixed length. Its running time does not
    // depend on where the bytes differ.
    return a.size() == b.size() &&
           sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace secretproof
