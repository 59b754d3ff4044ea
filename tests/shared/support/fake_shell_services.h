#pragma once

#include "core/feedback/app_feedback.h"
#include "core/localization/app_localization_providers.h"
#include "core/state/providers.h"
#include "features/auth/application/auth_controller.h"
#include "shared/router/app_router.h"
#include "shared/router/route_guard.h"
#include "shared/widgets/shell_services.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <stdexcept>

namespace dovrenta::test {

// A user of `role` with the role's built-in permissions (or the given list).
inline AppUser shellUser(AppRole role, std::optional<QStringList> permissions = std::nullopt,
    QString name = QStringLiteral("Anitha Raman"))
{
    AppUser user;
    user.id = QStringLiteral("user-") + appRoleSlug(role);
    user.name = std::move(name);
    user.role = role;
    user.roleSlugs = { appRoleSlug(role) };
    if (permissions) {
        user.permissions = *permissions;
        user.hasPermissionList = true;
    }
    return user;
}

// The session controller with the signed-in user in the test's hands.
class TestAuthController : public AuthController {
public:
    void setUser(std::optional<AppUser> user) { setState(std::move(user)); }
};

// The texts in the test's hands.
class TestTexts : public Notifier<AppTranslations> {
public:
    AppTranslations build() override { return AppTranslations(QStringLiteral("en")); }
    void set(AppTranslations texts) { setState(std::move(texts)); }
};
inline const NotifierProvider<TestTexts> testTextsProvider;

// The overrides of a container whose user and texts the test sets through
// FakeShellServices::setUser and setTexts.
inline std::vector<Override> shellStateInTestHands()
{
    return { authControllerProvider.overrideWith([] { return std::make_unique<TestAuthController>(); }),
        activeTranslationsProvider.overrideWith([](Ref& ref) { return ref.watch(testTextsProvider); }) };
}

// The shell's services over a real container and router, with the outside
// calls in the test's hands. The user and the texts are the container's.
class FakeShellServices : public OfflineSync,
                          public PageActions,
                          public StartupPermissions,
                          public ShellServices {
public:
    // `screens` builds the screens of the routes a test gives its own.
    FakeShellServices(ProviderContainer& container, AppRouter& router, ScreenBuilder screens = {})
        : ShellServices(container, router, { *this, *this, *this, std::move(screens) })
    { }

    std::function<QCoro::Task<>()> onRefreshAppData = []() -> QCoro::Task<> { co_return; };
    int refreshes = 0;
    QStringList helpRequests;
    int signOutRequests = 0;
    OfflineBannerStatus offline;
    int syncActions = 0;
    int permissionRequests = 0;

    // The signed-in user: published to the session controller (signing out
    // needs the container made with shellStateInTestHands()).
    void setUser(std::optional<AppUser> user)
    {
        AuthController& controller = container().read(authControllerProvider.notifier());
        if (user) {
            controller.publishSignedInUser(*user);
        } else {
            dynamic_cast<TestAuthController&>(controller).setUser(std::nullopt);
        }
    }
    std::optional<AppUser> user() const { return container().read(authControllerProvider); }
    // Needs the container made with shellStateInTestHands().
    void setTexts(AppTranslations texts)
    {
        container().read(testTextsProvider.notifier()).set(std::move(texts));
    }

    // onRefreshAppData, then the page's own refresh.
    QCoro::Task<> refreshAppData(std::function<QCoro::Task<>()> pageRefresh) override
    {
        ++refreshes;
        auto appData = onRefreshAppData();
        co_await std::move(appData);
        auto own = pageRefresh();
        co_await std::move(own);
    }
    void showHelp(QWidget*, const QString& routeName, const QString& title) override
    {
        helpRequests.append(routeName + u'|' + title);
    }
    void requestSignOut(QWidget*) override { ++signOutRequests; }
    OfflineBannerStatus status() const override { return offline; }
    OfflineBannerActions actions() override
    {
        const auto count = [this]() -> QCoro::Task<> {
            ++syncActions;
            co_return;
        };
        return { count, count, count };
    }
    void requestStartupPermissions(QWidget*) override { ++permissionRequests; }
};

// The router of a test: the application's guard over the container's user.
inline AppRouter::Guard guardOver(ProviderContainer& container)
{
    return [&container](const RouteLocation& location) {
        return appRouteGuard(location, container.read(authControllerProvider));
    };
}

// Records the messages that AppFeedback shows while it lives.
class RecordingPresenter : public FeedbackPresenter {
public:
    RecordingPresenter() { appScaffoldMessengerKey.attach(this); }
    ~RecordingPresenter() override { appScaffoldMessengerKey.detach(this); }
    void present(FeedbackKind, const QString& message) override { messages.append(message); }
    void dismiss() override { ++dismissals; }

    QStringList messages;
    int dismissals = 0;
};

} // namespace dovrenta::test
