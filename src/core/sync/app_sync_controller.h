#pragma once

#include "core/state/providers.h"
#include "core/state/stream.h"
#include "core/sync/app_sync_state.h"
#include "core/sync/connectivity.h"
#include "features/auth/data/app_role.h"

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace dovrenta {

class AgentsRepository;
class AppLifecycle;
class CustomersRepository;
class DashboardRepository;
class ExpensesRepository;
class LocalDatabase;
class OfflineQueueRepository;
class OrdersRepository;
class SecureTokenStorage;

struct SyncOptions {
    // Replays every queued write, failed ones first, before the pull.
    bool prioritizeFailed = false;
    // Pulls only when the last success is 90 s old or older.
    bool staleOnly = false;
};

// Keeps the local store filled with the service's data of the signed-in
// user's role. A pull of a resource first replays the offline queue and is
// refused while queued writes remain that may still go through; then the
// resource's repository fetches and reconciles its table, and the moment of
// success is kept in local_settings under "sync.<resource>.last_success_at".
// Pulls start at the controller's start, on connectivity changes, when the
// application becomes active, every 90 s, and at the request of screens and
// live events. No operation fails to its caller: outcomes are in the state.
class AppSyncController : public Notifier<AppSyncState> {
public:
    static constexpr std::chrono::seconds staleAfter { 90 };
    static constexpr std::chrono::seconds timerInterval { 90 };
    static constexpr std::chrono::seconds screenMaxAge { 60 };

    AppSyncState build() override;

    QCoro::Task<> syncResource(SyncResource resource, SyncOptions options = {});
    // syncResource with the defaults when the device is not known to be
    // offline, the resource is not syncing and its last success is missing or
    // `maxAge` old or older.
    QCoro::Task<> syncResourceIfStale(SyncResource resource, std::chrono::milliseconds maxAge = screenMaxAge);
    // Pulls every resource of the role whose last success is 90 s old or
    // older, and the dashboard whatever its age; customer locations after customers.
    QCoro::Task<> syncStaleResources();
    QCoro::Task<> syncDashboardFirst();
    // Replays every queued write, failed ones first, and pulls everything of the role.
    QCoro::Task<> retryFailedFirst();
    // When online: clears the offline flag and runs retryFailedFirst.
    QCoro::Task<> refreshConnectivityAndSync();
    // Whether the device has no network at all (and then marks it offline).
    QCoro::Task<bool> refreshOfflineStatus();
    // Whether the local store holds anything to show for the role.
    QCoro::Task<bool> hasAnyLocalDataForRole(AppRole role);

    static QString lastSuccessKey(SyncResource resource);
    // ISO-8601 local time without a zone: date, "T", time with milliseconds.
    static QString lastSuccessText(const QDateTime& moment);

private:
    QCoro::Task<> bootstrap();
    QCoro::Task<> hydrateResourceTimes();
    QCoro::Task<> writeLastSyncedAt(SyncResource resource, QDateTime moment);
    // Drops every resource's last success, in the state and in local_settings.
    QCoro::Task<> forgetLastSuccesses();
    // `ran`: set once this call holds the resource's syncing mark.
    QCoro::Task<> pull(SyncResource resource, SyncOptions options, bool& ran);
    // Notes a pull asked for while one of the resource runs, to be run after it once.
    void requestAgain(SyncResource resource, SyncOptions options);
    std::optional<SyncOptions> takeRequestedAgain(SyncResource resource);
    QCoro::Task<> pullResource(SyncResource resource);
    QCoro::Task<bool> isOfflineNow();
    QCoro::Task<> handleConnectivity(QList<ConnectivityKind> results);
    QCoro::Task<> customersThenLocations(bool withLocations);
    QCoro::Task<> runTimer();
    // A queued write that the service refuses for good is over: the resource
    // it concerned is pulled at once, so that the device shows the service's
    // state in place of the refused change, whoever ran the pass.
    StreamSubscription followRefusals();
    std::optional<AppRole> currentRole();
    void setResource(SyncResource resource, ResourceSyncState next);
    void setOffline(bool offline);

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<SecureTokenStorage> tokens_;
    std::shared_ptr<OfflineQueueRepository> offlineQueue_;
    std::shared_ptr<OrdersRepository> ordersRepository_;
    std::shared_ptr<AgentsRepository> agentsRepository_;
    std::shared_ptr<CustomersRepository> customersRepository_;
    std::shared_ptr<ExpensesRepository> expensesRepository_;
    std::shared_ptr<DashboardRepository> dashboardRepository_;
    std::shared_ptr<Connectivity> connectivity_;
    std::shared_ptr<AppLifecycle> lifecycle_;
    std::map<SyncResource, SyncOptions> requestedAgain_;
};

// The platform's connectivity and the application's lifecycle; tests override them.
extern const Provider<std::shared_ptr<Connectivity>> connectivityProvider;
extern const Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider;

// Rebuilt (and started again from an empty state) with any of its collaborators.
extern const NotifierProvider<AppSyncController> appSyncControllerProvider;

} // namespace dovrenta
