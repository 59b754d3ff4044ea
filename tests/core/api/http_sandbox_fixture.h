#pragma once

#include "core/api/http_client.h"
#include "sandbox_service.h"

#include <optional>

namespace dovrenta::test {

// The sandbox service started in-process for one test (on a free port unless
// told otherwise), and the settings of HTTP clients that trust its authority.
class SandboxFixture {
public:
    explicit SandboxFixture(quint16 port = 0, std::optional<sandbox::SandboxStore> store = std::nullopt);

    sandbox::SandboxService& service() { return service_; }
    // "https://localhost:<port>/api/v1"
    QString baseUrl() const { return service_.baseUrl().toString(); }
    // The system's authorities plus the sandbox's.
    QSslConfiguration tls() const;
    // Settings with the sandbox's base URL and trust, and short time-outs.
    HttpClientSettings settings(bool acceptEveryStatus = true) const;
    // The requests that reached `path` (below "/api/v1"), in order.
    QList<sandbox::SandboxRequest> requestsTo(const QString& path);

private:
    sandbox::SandboxService service_;
};

// The sample restaurant's seed as JSON, for tests that extend it.
Json sampleRestaurantSeed();

} // namespace dovrenta::test
