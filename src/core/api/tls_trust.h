#pragma once

#include <QSslConfiguration>

namespace dovrenta {

// The TLS settings of every HTTPS connection of the application: the system's
// certificate authorities, plus, in a build for the local sandbox service
// (DOVRENTA_SANDBOX_TRUST), exactly the authorities in the PEM file named by
// the environment variable DOVRENTA_EXTRA_CA_FILE (read once, at the first
// call). Peer verification is never switched off.
QSslConfiguration applicationTlsConfiguration();

// The system's authorities plus those of `pemFile` (none when it cannot be read).
QSslConfiguration tlsConfigurationTrusting(const QString& pemFile);

} // namespace dovrenta
