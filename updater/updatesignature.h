#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Ed25519 detached signatures of update manifests: the maker signs with the secret key, the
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
// The SHA-256 digest of `data`.
QByteArray sha256(QByteArrayView data);

constexpr int PublicKeySize = 32;
constexpr int SignatureSize = 64;
constexpr int Sha256Size = 32;

} // namespace UpdateSignature
