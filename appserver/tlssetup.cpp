/*
 * Builds the TLS configuration each session starts from out of the certificate chain and private
 * key files the server config names, and computes a certificate's SHA-256 fingerprint.
 */
#include "tlssetup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslKey>

namespace tlssetup
{

namespace
{

QSslKey readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    // The PEM is tried as RSA, then EC, then DSA; the first that parses wins, and an unreadable
    // file gives a null key.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

std::optional<QSslConfiguration> load(const ServerConfig &config, QString *error)
{
    // Every certificate found in the file is read into the chain; an empty list means none could
    // be read.
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(config.tlsCertificate);
    if (chain.isEmpty()) {
        *error = QStringLiteral("no certificate in %1").arg(config.tlsCertificate);
        return std::nullopt;
    }
    const QSslKey key = readKey(config.tlsKey);
    if (key.isNull()) {
        *error = QStringLiteral("no private key in %1").arg(config.tlsKey);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone); // clients prove the secret, not a certificate
    return tls;
}

QString fingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.toDer(), QCryptographicHash::Sha256).toHex());
}

} // namespace tlssetup
