#pragma once

#include "app/router/app_router.h"
#include "app/router/route_guard.h"
#include "core/feedback/app_feedback.h"
#include "core/state/providers.h"
#include "shared/widgets/shell_services.h"

#include <QCoroTask>

#include <exception>
#include <functional>

namespace dovrenta::test {

// A user of `role` with the role's built-in permissions (or the given list).
inline AppUser shellUser(AppRole role, std::optional<QStringList> permissions = std::nullopt,
                         QString name = QStringLiteral("Anitha Raman"))
{
    AppUser user;
    user.id = QStringLiteral("user-") + appRoleSlug(role);
    user.name = std::move(name);
    user.role = role;
    user.roleSlugs = {appRoleSlug(role)};
    if (permissions) {
        user.permissions = *permissions;
        user.hasPermissionList = true;
    }
    return user;
}

// The shell's services over a real container and router, with the user, the
// texts and the outside calls in the test's hands.
class FakeShellServices : public ShellServices {
public:
    FakeShellServices(ProviderContainer& container, AppRouter& router)
        : ShellServices(container, router)
    {
    }

    std::optional<AppUser> user;
    AppTranslations currentTexts{QStringLiteral("en")};
    std::function<QCoro::Task<>()> onRefreshAppData = []() -> QCoro::Task<> { co_return; };
    int refreshes = 0;
    QStringList helpRequests;
    int languagePickerRequests = 0;
    int signOutRequests = 0;
    OfflineBannerStatus offline;
    int syncActions = 0;
    int permissionRequests = 0;

    void setUser(std::optional<AppUser> next)
    {
        user = std::move(next);
        Q_EMIT changed();
    }

    std::optional<AppUser> signedInUser() const override { return user; }
    AppTranslations texts() const override { return currentTexts; }
    QCoro::Task<> refreshAppData() override
    {
        ++refreshes;
        return onRefreshAppData();
    }
    void showHelp(QWidget*, const QString& routeName, const QString& title) override
    {
        helpRequests.append(routeName + u'|' + title);
    }
    void showLanguagePicker(QWidget*) override { ++languagePickerRequests; }
    void requestSignOut(QWidget*) override { ++signOutRequests; }
    OfflineBannerStatus offlineStatus() const override { return offline; }
    OfflineBannerActions offlineActions() override
    {
        const auto count = [this]() -> QCoro::Task<> {
            ++syncActions;
            co_return;
        };
        return {count, count, count};
    }
    void requestStartupPermissions(QWidget*) override { ++permissionRequests; }
};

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
