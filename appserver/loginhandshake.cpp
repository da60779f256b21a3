/*
 * Holds one connection's state across the two steps of the proof. hello looks up the name, loads
 * its verifier, draws a server nonce and fixes the auth message, and check and serverSignature
 * reuse these. So hello must come first, and serverSignature only after check succeeded, since it
 * reads the verifier unchecked.
 */
#include "loginhandshake.h"

#include <QCryptographicHash>

namespace
{

// Names unknown to the server get a salt that is the same on every try, so
// the answer to "hello" does not tell which connection names exist.
QByteArray decoySalt(const QString &name)
{
    return QCryptographicHash::hash(("qintra-decoy:" + name.toLower()).toUtf8(),
                                    QCryptographicHash::Sha256)
        .left(16);
}

} // namespace

QCborMap LoginHandshake::hello(const Request &request)
{
    const QByteArray &clientNonce = request.bytes;
    // Only nonces of 16 to 64 bytes are accepted; any other length ends the connection as a
    // protocol error.
    if (clientNonce.size() < 16 || clientNonce.size() > 64)
        throw ProtocolError{QStringLiteral("client nonce of %1 bytes").arg(clientNonce.size())};
    m_requestedName = request.text;
    m_company = m_config.company(request.text);
    if (m_company)
        m_verifier = secretproof::Verifier::fromText(m_company->secretRecord);
    const QByteArray serverNonce = secretproof::randomBytes(32);
    m_authMessage = secretproof::authMessage(request.text, clientNonce, serverNonce);
    QCborMap body;
    body.insert(QStringLiteral("salt"), m_verifier ? m_verifier->salt : decoySalt(request.text));
    // Unknown names also get fixed cost values, so their reply has the same fields as a known
    // name's.
    body.insert(QStringLiteral("ops"), qint64(m_verifier ? m_verifier->opsLimit : 2));
    body.insert(QStringLiteral("mem"), qint64(m_verifier ? m_verifier->memLimit : 67108864));
    body.insert(QStringLiteral("nonce"), serverNonce);
    return body;
}

bool LoginHandshake::check(const QByteArray &proof) const
{
    return m_company && m_verifier &&
           secretproof::verifyClientProof(*m_verifier, m_authMessage, proof);
}

QByteArray LoginHandshake::serverSignature() const
{
    return secretproof::serverSignature(m_verifier->serverKey, m_authMessage);
}
