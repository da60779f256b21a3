#pragma once

#include <QByteArray>

// Ed25519 detached signatures of update files: the maker signs with the secret key, the
// updater checks with the public key built into it.
namespace UpdateSignature
{

struct KeyPair {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

KeyPair generate();
// Empty when `secretKey` is not a secret key.
QByteArray sign(const QByteArray &secretKey, const QByteArray &data);
bool verify(const QByteArray &publicKey, const QByteArray &data, const QByteArray &signature);
// The same over a file's bytes, without copying them.
bool verifyFile(const QByteArray &publicKey, const QString &path, const QByteArray &signature);

constexpr int PublicKeySize = 32;
constexpr int SignatureSize = 64;

} // namespace UpdateSignature
