#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Challenge and response on the company's connection secret. The server keeps
// only a salted verifier; the secret never crosses the wire, and a stolen
// verifier does not let anyone log in. The client derives a key with Argon2id,
// proves it against both nonces and checks the server's signature in turn.
namespace secretproof
{

struct Verifier {
    QByteArray salt;
    quint64 opsLimit = 0;
    quint64 memLimit = 0;
    QByteArray storedKey; // SHA-256 of the client key
    QByteArray serverKey;

    QString toText() const;
    static std::optional<Verifier> fromText(const QString &text);
};

bool initialise(); // libsodium; false when it cannot start
Verifier makeVerifier(const QString &secret);
QByteArray randomBytes(int n);

struct ClientKeys {
    QByteArray clientKey;
    QByteArray storedKey;
    QByteArray serverKey;
};
ClientKeys deriveKeys(const QString &secret, const QByteArray &salt, quint64 opsLimit,
                      quint64 memLimit);

QByteArray authMessage(const QString &connectionName, const QByteArray &clientNonce,
                       const QByteArray &serverNonce);
QByteArray clientProof(const ClientKeys &keys, const QByteArray &authMessage);
QByteArray serverSignature(const QByteArray &serverKey, const QByteArray &authMessage);
bool verifyClientProof(const Verifier &v, const QByteArray &authMessage, const QByteArray &proof);
bool equalConstantTime(const QByteArray &a, const QByteArray &b);

} // namespace secretproof
