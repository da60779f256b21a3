#pragma once

#include "serverconfig.h"

#include <QSslConfiguration>
#include <optional>

// The server's side of TLS: the certificate and key that appserver.ini names,
// made into the configuration every session's socket starts from.
namespace tlssetup
{

// nullopt, with the reason in *error, when the files cannot be used.
std::optional<QSslConfiguration> load(const ServerConfig &config, QString *error);
// Hex SHA-256 of the certificate's DER form: the pin a client keeps.
QString fingerprint(const QSslCertificate &certificate);

} // namespace tlssetup
