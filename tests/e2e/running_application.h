#pragma once

#include "app/dovrenta_app.h"
#include "core/engine/engine.h"
#include "core/state/providers.h"
#include "core/sync/connectivity.h"
#include "features/auth/data/app_user.h"
#include "http_session_fixture.h"
#include "shared/router/app_router.h"
#include "shared/router/router_view.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace dovrenta {
class RootProviderScope;
}

namespace dovrenta::test {

// Trusts the sandbox's certificate authority the way a development run does:
// its PEM file named by DOVRENTA_EXTRA_CA_FILE, which the application reads
// once per process. The sandbox's authority is one per test program too.
void trustSandboxAuthority(const sandbox::SandboxService& service);

// Types `text` one key at a time into whichever widget holds the keyboard, as a person does.
void typeIntoFocus(const QString& text);

// The whole application started as the host starts it: the root provider
// container in the engine's content view, with the root view over the shell's
// services. Only the keyring (by default the session fixture's secure store,
// which outlives the application as a keyring does), the connection state and
// the host's end of the method channels are the test's. Destroying it closes
// the application.
class RunningApplication {
public:
    RunningApplication(SessionFixture& session, std::shared_ptr<Connectivity> connectivity,
        std::shared_ptr<MethodChannelRegistry> channels = std::make_shared<MethodChannelRegistry>(),
        std::shared_ptr<SecureStore> keyring = nullptr);
    ~RunningApplication();
    RunningApplication(const RunningApplication&) = delete;
    RunningApplication& operator=(const RunningApplication&) = delete;

    ProviderContainer& container();
    AppRouter& router();
    QString path();
    // Waits until the router shows `wanted`.
    bool reaches(const QString& wanted);
    std::optional<AppUser> user();
    DovrentaApp* app() const { return app_; }
    QWidget& window() { return window_; }

    // The page on screen and its parts.
    QWidget* page() const { return app_->navigator()->currentPage(); }
    template <typename T = QWidget> T* find(const QString& name) const { return page()->findChild<T*>(name); }

private:
    // On a machine without a camera, the first frame brings the explanation of
    // the camera and photo access; the user closes it.
    void closeCameraExplanation();

    QWidget window_;
    Engine engine_;
    RootProviderScope* root_ = nullptr;
    DovrentaApp* app_ = nullptr;
};

// The languages and their texts, and the restaurant's logo file, go out
// without the restaurant's token; everything else needs it.
bool isPublicRequest(const sandbox::SandboxRequest& request);

// Every request that needs the restaurant carried `tenantToken` and, but for the
// restaurant's bootstrap and the session's renewal, the bearer `accessToken`.
void expectUnderSession(
    const QList<sandbox::SandboxRequest>& requests, const QString& tenantToken, const QString& accessToken);

// Signs the member of staff in as a person does: the restaurant ID typed into
// the boxes, the mobile number, and the code the sandbox sent. Returns once the
// code is verified.
void signInThroughTheScreens(RunningApplication& app, SessionFixture& session, const QString& restaurantId,
    const QString& mobileNumber);

} // namespace dovrenta::test
