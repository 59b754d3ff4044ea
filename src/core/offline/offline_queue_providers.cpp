#include "core/offline/offline_queue_providers.h"

#include "core/api/api_client_provider.h"
#include "core/api/service_reachability.h"
#include "core/database/local_database_provider.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/auth/application/auth_controller.h"
#include "features/tenant/application/tenant_controller.h"

#include <QHash>

namespace dovrenta {

QueueOwner queueOwnerOf(const AppUser& user)
{
    return QueueOwner { user.id, user.name };
}

bool mayDiscardOthersWrites(const AppUser& user)
{
    return user.hasRole(AppRole::superAdmin) || user.hasRole(AppRole::admin);
}

namespace {

// Every restaurant's scheduler made in this run, by restaurant id ("" without one).
using ReplaySchedulers = QHash<QString, std::shared_ptr<ReplayScheduler>>;
const Provider<std::shared_ptr<ReplaySchedulers>> replaySchedulersProvider { "replaySchedulersProvider",
    [](Ref&) { return std::make_shared<ReplaySchedulers>(); } };

} // namespace

const Provider<std::shared_ptr<ReplayScheduler>> offlineQueueSchedulerProvider {
    "offlineQueueSchedulerProvider",
    [](Ref& ref) {
        const QString tenantId = ref.watch(tenantControllerProvider.select(
            [](const TenantState& tenant) { return tenant ? tenant->id() : QString(); }));
        std::shared_ptr<ReplayScheduler>& scheduler = (*ref.read(replaySchedulersProvider))[tenantId];
        if (!scheduler) {
            scheduler = std::make_shared<ReplayScheduler>();
        }
        return scheduler;
    }
};

const Provider<std::shared_ptr<OfflineQueueRepository>> offlineQueueRepositoryProvider {
    "offlineQueueRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<OfflineQueueRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(secureTokenStorageProvider),
            ref.watch(offlineQueueSchedulerProvider));
    }
};

std::optional<QueueOwner> watchQueueOwner(Ref& ref)
{
    return ref.watch(authControllerProvider.select([](const std::optional<AppUser>& user) {
        return user ? std::optional(queueOwnerOf(*user)) : std::nullopt;
    }));
}

const FutureProvider<NoResult> offlineQueueReplayProvider { "offlineQueueReplayProvider",
    [](Ref& ref) -> QCoro::Task<NoResult> {
        const auto queue = ref.watch(offlineQueueRepositoryProvider);
        // Writes go out under the session they were made in: once the start-up
        // has restored it, or after a sign-in, never on a stored token alone.
        const std::optional<QueueOwner> owner = watchQueueOwner(ref);
        const ServiceReachability reachability = ref.watch(serviceReachabilityProvider);
        if (!owner || reachability == ServiceReachability::unreachable) {
            co_return NoResult {};
        }
        // Once the service answers, the waits between attempts are over: they
        // only spare a service that cannot be reached.
        auto pass = reachability == ServiceReachability::reachable ? queue->replayUnrefused(*owner)
                                                                   : queue->replay(*owner);
        co_await std::move(pass);
        co_return NoResult {};
    } };

const StreamProvider<int> offlineQueueCountProvider { "offlineQueueCountProvider",
    [](Ref& ref) { return ref.watch(offlineQueueRepositoryProvider)->watchPendingCount(); } };

const StreamProvider<int> failedOfflineQueueCountProvider { "failedOfflineQueueCountProvider",
    [](Ref& ref) { return ref.watch(offlineQueueRepositoryProvider)->watchFailedCount(); } };

const StreamProvider<QList<QueuedWrite>> queuedWritesProvider { "queuedWritesProvider",
    [](Ref& ref) { return ref.watch(offlineQueueRepositoryProvider)->watchQueuedWrites(); } };

const Provider<QueueSummary> queueSummaryProvider { "queueSummaryProvider",
    [](Ref& ref) {
        const AsyncValue<QList<QueuedWrite>> writes = ref.watch(queuedWritesProvider);
        const QString ownerId = ref.watch(authControllerProvider.select(
            [](const std::optional<AppUser>& user) { return user ? user->id : QString(); }));
        return summarizeQueue(writes.hasValue() ? writes.value() : QList<QueuedWrite>(), ownerId);
    } };

} // namespace dovrenta
