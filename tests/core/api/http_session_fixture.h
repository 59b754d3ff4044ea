#pragma once

#include "core/api/api_client.h"
#include "core/feedback/app_feedback.h"
#include "core/state/providers.h"
#include "core/storage/memory_secure_store.h"
#include "features/tenant/data/tenant_configuration.h"
#include "http_sandbox_fixture.h"

#include <vector>

namespace dovrenta::test {

// Records the messages AppFeedback shows while it lives.
class RecordingFeedback final : public FeedbackPresenter {
public:
    RecordingFeedback() { appScaffoldMessengerKey.attach(this); }
    ~RecordingFeedback() override { appScaffoldMessengerKey.detach(this); }
    RecordingFeedback(const RecordingFeedback&) = delete;
    RecordingFeedback& operator=(const RecordingFeedback&) = delete;

    void present(FeedbackKind kind, const QString& message) override { shown.emplace_back(kind, message); }
    void dismiss() override { }

    std::vector<QString> messagesOf(FeedbackKind kind) const;

    std::vector<std::pair<FeedbackKind, QString>> shown;
};

// A provider container wired to the sandbox service in-process: the secure
// store in memory, every HTTP client trusting the sandbox's authority, and,
// unless the sandbox listens on 443 (the address a tenant may name), the
// configured client pointed at the sandbox's port.
class SessionFixture {
public:
    // `overrides` come after the fixture's own.
    explicit SessionFixture(quint16 port = 0, std::optional<sandbox::SandboxStore> store = std::nullopt,
        std::vector<Override> overrides = {});
    ~SessionFixture();
    SessionFixture(const SessionFixture&) = delete;
    SessionFixture& operator=(const SessionFixture&) = delete;

    // A second container with the fixture's own wiring and the same secure
    // store, as after a restart of the application.
    std::unique_ptr<ProviderContainer> restart();

    // Makes the restaurant with that code the tenant state, with a fresh tenant token.
    TenantConfiguration selectTenant(const QString& code);
    // Opens a session on the sandbox for that member of the current restaurant
    // and stores its tokens, as a sign-in does.
    void signIn(const QString& mobileNumber);

    std::shared_ptr<ApiClient> api();
    std::optional<QString> secret(const QString& key) const;
    // The cached signed-in user ("auth_user"), as stored.
    std::optional<QString> cachedUserText();

    SandboxFixture sandbox;
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    RecordingFeedback feedback;
    ProviderContainer container;

private:
    const sandbox::SandboxTenant& tenant(const QString& code);
};

// A container's wiring to a sandbox service reached with `settings` (its base
// URL and the trust of its authority): the secure store `secrets`, and, unless
// the sandbox listens on 443, the configured client pointed at its port.
std::vector<Override> sandboxClientOverrides(
    const HttpClientSettings& settings, const std::shared_ptr<MemorySecureStore>& secrets);

// Makes `configuration` the tenant state of `container`, with the runtime API address.
void publishTenant(ProviderContainer& container, const TenantConfiguration& configuration);

// The sample restaurant with one more member of staff: the receptionist
// Lakshmi Iyer, reachable at 98765 43210.
sandbox::SandboxStore restaurantWithReceptionist();

} // namespace dovrenta::test
