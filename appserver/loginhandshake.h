#pragma once

#include "request.h"
#include "secretproof.h"
#include "serverconfig.h"

#include <QCborMap>
#include <optional>

// The server's half of proving the company's secret: "hello" answers the
// salt and a fresh nonce, "login" brings the proof, which is checked against
// the stored verifier; the server then signs in turn.
class LoginHandshake
{
public:
    explicit LoginHandshake(const ServerConfig &config) : m_config(config) {}

    QCborMap hello(const Request &request); // throws ProtocolError for a bad nonce
    bool check(const QByteArray &proof) const;
    QByteArray serverSignature() const;
    const CompanyConfig *company() const { return m_company; }
    const QString &requestedName() const { return m_requestedName; }

private:
    const ServerConfig &m_config;
    const CompanyConfig *m_company = nullptr;
    QString m_requestedName;
    std::optional<secretproof::Verifier> m_verifier;
    QByteArray m_authMessage;
};
