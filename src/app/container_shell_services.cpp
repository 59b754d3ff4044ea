#include "app/container_shell_services.h"

#include "app/feature_screens.h"
#include "app/router/app_router.h"
#include "app/router/route_names.h"
#include "core/api/auth_invalidation_notifier.h"
#include "core/database/local_database_provider.h"
#include "core/localization/app_localization_providers.h"
#include "core/offline/offline_queue_providers.h"
#include "core/permissions/desktop_permission_platform.h"
#include "core/permissions/media_permission_service.h"
#include "core/permissions/permission_dialogs.h"
#include "core/realtime/realtime_providers.h"
#include "core/sync/app_sync_controller.h"
#include "features/auth/application/auth_controller.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/language_picker_model.h"

#include <QDebug>

namespace dovrenta {

namespace {

int countOf(const AsyncValue<int>& value)
{
    return value.hasValue() ? value.value() : 0;
}

// Runs a task that nobody waits for; what escapes it is logged.
QCoro::Task<> detached(QCoro::Task<> task, const char* what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qWarning() << what << "failed:" << error.what();
    } catch (...) {
        qWarning() << what << "failed";
    }
}

} // namespace

ContainerShellServices::ContainerShellServices(ProviderContainer& container, AppRouter& router, QObject* parent)
    : ShellServices(container, router, parent)
    , scope_(new ConsumerScope(container, this))
    , permissions_(std::make_shared<MediaPermissionService>(
          std::make_shared<DesktopPermissionPlatform>(), std::make_shared<PermissionDialogs>(),
          [&container] { return container.read(activeTranslationsProvider); }))
{
    // The long-lived services run from the start for the whole run: the
    // replay of the offline queue, the sync controller with its timer and
    // listeners, the realtime channel while a user is signed in, the texts.
    const auto keep = [](const auto&, const auto&) {};
    scope_->listen(demoSeedProvider, keep);
    scope_->listen(offlineQueueReplayProvider, keep);
    scope_->listen(appRealtimeCoordinatorProvider, keep);
    scope_->listen(appLocaleProvider, keep);
    scope_->listen(appSupportedLocalesProvider, keep);
    // An ended session signs out and shows the sign-in page, whatever page is open.
    scope_->listen(authInvalidationProvider, [this](int, int) {
        detached(this->container().read(authControllerProvider.notifier()).signOut(), "Sign-out");
        this->router().go(RouteNames::login);
    });
    scope_->listen(authControllerProvider, [this](const auto&, const auto&) { Q_EMIT changed(); });
    scope_->listen(activeTranslationsProvider, [this](const auto&, const auto&) { Q_EMIT changed(); });
    scope_->listen(appSyncControllerProvider, [this](const auto&, const auto&) { Q_EMIT offlineStatusChanged(); });
    scope_->listen(offlineQueueCountProvider, [this](const auto&, const auto&) { Q_EMIT offlineStatusChanged(); });
    scope_->listen(failedOfflineQueueCountProvider,
                   [this](const auto&, const auto&) { Q_EMIT offlineStatusChanged(); });
}

ContainerShellServices::~ContainerShellServices() = default;

std::optional<AppUser> ContainerShellServices::signedInUser() const
{
    return container().read(authControllerProvider);
}

AppTranslations ContainerShellServices::texts() const
{
    return container().read(activeTranslationsProvider);
}

QCoro::Task<> ContainerShellServices::refreshAppData()
{
    ProviderContainer& providers = container();
    providers.invalidate(availableAppLanguagesProvider);
    providers.invalidate(appTranslationsProvider);
    co_await providers.read(appSyncControllerProvider.notifier()).retryFailedFirst();
}

void ContainerShellServices::showHelp(QWidget*, const QString& routeName, const QString&)
{
    router().push(RouteNames::help, {}, {{QStringLiteral("context"), routeName}});
}

void ContainerShellServices::showLanguagePicker(QWidget* from)
{
    showAppLanguagePicker(from, languagePickerModel(container()));
}

void ContainerShellServices::requestSignOut(QWidget* from)
{
    detached(signOut(from), "Sign-out");
}

QCoro::Task<> ContainerShellServices::signOut(QPointer<QWidget> from)
{
    QPointer<ContainerShellServices> self(this);
    const UnsyncedWork waiting = co_await container().read(authControllerProvider.notifier()).unsyncedWork();
    if (!self) {
        co_return;
    }
    if (waiting.total() > 0) {
        const AppTranslations texts = this->texts();
        const bool confirmed = co_await showConfirmationDialog(
            from, {texts.t(QStringLiteral("account.logout.unsynced.title"), QStringLiteral("Sign out?")),
                   texts.t(QStringLiteral("account.logout.unsynced.message"),
                           QStringLiteral("{count} change(s) have not reached the restaurant yet. They stay saved "
                                          "on this device and are sent after the next sign-in to this restaurant."))
                       .replace(QStringLiteral("{count}"), QString::number(waiting.total())),
                   texts.t(QStringLiteral("common.cancel"), QStringLiteral("Cancel")),
                   texts.t(QStringLiteral("account.logout"), QStringLiteral("Logout"))});
        if (!confirmed || !self) {
            co_return;
        }
    }
    detached(container().read(authControllerProvider.notifier()).signOut(), "Sign-out");
    router().go(RouteNames::login);
}

OfflineBannerStatus ContainerShellServices::offlineStatus() const
{
    const AppSyncState sync = container().read(appSyncControllerProvider);
    return {sync.isOffline, sync.isSyncing(), countOf(container().read(offlineQueueCountProvider)),
            countOf(container().read(failedOfflineQueueCountProvider))};
}

OfflineBannerActions ContainerShellServices::offlineActions()
{
    ProviderContainer& providers = container();
    const auto controller = [&providers]() -> AppSyncController& {
        return providers.read(appSyncControllerProvider.notifier());
    };
    return {[controller] { return controller().refreshConnectivityAndSync(); },
            [controller] { return controller().retryFailedFirst(); },
            [controller] { return controller().syncStaleResources(); }};
}

void ContainerShellServices::requestStartupPermissions(QWidget* context)
{
    detached(permissions_->requestStartupPermissions(context), "The start-up permission request");
}

QWidget* ContainerShellServices::featureScreen(const RouteEntry& entry)
{
    return buildFeatureScreen(*this, entry);
}

} // namespace dovrenta
