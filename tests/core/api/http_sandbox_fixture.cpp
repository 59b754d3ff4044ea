#include "http_sandbox_fixture.h"

#include <QFile>

#include <stdexcept>

namespace dovrenta::test {

namespace {

// Generating a certificate authority takes a while: one per test program.
const sandbox::SandboxCertificates& sharedCertificates()
{
    static const sandbox::SandboxCertificates certificates = sandbox::SandboxCertificates::generate();
    return certificates;
}

} // namespace

SandboxFixture::SandboxFixture(quint16 port, std::optional<sandbox::SandboxStore> store)
    : service_(store ? std::move(*store) : sandbox::SandboxStore::builtIn(), sharedCertificates())
{
    if (service_.start(port) == 0) {
        throw std::runtime_error("the sandbox service cannot listen");
    }
}

QSslConfiguration SandboxFixture::tls() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(service_.caCertificate());
    return configuration;
}

HttpClientSettings SandboxFixture::settings(bool acceptEveryStatus) const
{
    HttpClientSettings settings;
    settings.baseUrl = baseUrl();
    settings.tls = tls();
    settings.connectTimeout = std::chrono::seconds(5);
    settings.receiveTimeout = std::chrono::seconds(5);
    settings.acceptEveryStatus = acceptEveryStatus;
    return settings;
}

QList<sandbox::SandboxRequest> SandboxFixture::requestsTo(const QString& path)
{
    QList<sandbox::SandboxRequest> matching;
    for (const sandbox::SandboxRequest& request : service_.requestLog().entries()) {
        if (request.path == sandbox::SandboxService::apiRoot() + path) {
            matching.append(request);
        }
    }
    return matching;
}

Json sampleRestaurantSeed()
{
    QFile file(QStringLiteral(":/sandbox/seed/sample_restaurant.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("the sample restaurant seed is missing");
    }
    return Json::parse(file.readAll().toStdString());
}

} // namespace dovrenta::test
