#include "core/api/tls_trust.h"

#include "dovrenta/build_options.h"

#include <QDebug>
#include <QFile>
#include <QSslCertificate>

namespace dovrenta {

QSslConfiguration tlsConfigurationTrusting(const QString& pemFile)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (pemFile.isEmpty()) {
        return configuration;
    }
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(pemFile, QSsl::Pem);
    if (extra.isEmpty()) {
        qWarning().noquote() << "No certificate authority could be read from" << pemFile;
        return configuration;
    }
    configuration.addCaCertificates(extra);
    return configuration;
}

QSslConfiguration applicationTlsConfiguration()
{
    // Any other build trusts the system's authorities alone, whatever its environment names.
    static const QSslConfiguration configuration = tlsConfigurationTrusting(
        build_options::sandboxTrust ? qEnvironmentVariable("DOVRENTA_EXTRA_CA_FILE") : QString());
    return configuration;
}

} // namespace dovrenta
