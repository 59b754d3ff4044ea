#pragma once

#include "core/api/http_client.h"
#include "sandbox_service.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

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

    // A write that makes or removes something: what it needs is made first
    // (`prepare`, which answers the write's path below "/api/v1"), then it is
    // sent (`send`), and `made` tells what the service holds of what it makes
    // or removes.
    struct Write {
        const char* name;
        QByteArray method;
        std::function<QString()> prepare;
        std::function<void()> send;
        std::function<QString()> made;
    };
    // Sends each write with the sandbox applying it and then, once, answering
    // by closing the connection, as a line does that breaks after the service
    // took it. "<name>: <how it went>, <made>" for each, where how it went is
    // "sent again under its key" when it reached the service more than once,
    // always with the same Idempotency-Key, and ended well.
    QStringList sendLosingTheAnswerOnce(const std::vector<Write>& writes);

private:
    sandbox::SandboxService service_;
};

// The sample restaurant's seed as JSON, for tests that extend it.
Json sampleRestaurantSeed();

} // namespace dovrenta::test
