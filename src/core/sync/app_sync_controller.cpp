#include "core/sync/app_sync_controller.h"

#include "core/api/api_messages.h"
#include "core/api/app_api_exception.h"
#include "core/api/service_reachability.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/offline/offline_queue_providers.h"
#include "core/storage/secure_token_storage.h"
#include "core/storage/secure_token_storage_provider.h"
#include "core/sync/app_lifecycle.h"
#include "core/sync/network_information_connectivity.h"
#include "core/sync/sync_policy.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "core/utils/iso_date_time.h"
#include "features/agents/data/agents_repository.h"
#include "features/auth/application/auth_controller.h"
#include "features/customers/data/customers_repository.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/orders/data/orders_repository.h"

#include <QDebug>
#include <QSet>
#include <QTimer>

#include <set>
#include <vector>

namespace dovrenta {

namespace {

// Every task here is named before it is awaited: GCC 12 may destroy the
// temporaries of a co_await expression twice, or before the result of a task
// that finished at once has been read.

// A pull that needs no request.
QCoro::Task<> noRequest()
{
    co_return;
}

// Waits for every task; they run already (tasks start when they are made).
QCoro::Task<> awaitAll(std::vector<QCoro::Task<>> tasks)
{
    for (QCoro::Task<>& task : tasks) {
        co_await std::move(task);
    }
}

// Whether a request got no answer at all (no connection, a time-out): only
// that says the device is offline. An answer that cannot be read, a refusal,
// a failure of the service or of the local store is no news about the line.
bool gotNoAnswer(const AppApiException& error)
{
    return error.code() == app_error_code::noUsableAnswer && !error.httpStatus() && !error.answerUnreadable();
}

template <class Row> bool hasAnyRow(sql::Session& session, const sql::Filter<Row>& filter = {})
{
    return session.count(sql::Query<Row>().where(filter).limit(1)) > 0;
}

} // namespace

const Provider<std::shared_ptr<Connectivity>> connectivityProvider { "connectivityProvider",
    [](Ref&) { return std::make_shared<NetworkInformationConnectivity>(); } };

const Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider { "appLifecycleProvider",
    [](Ref&) { return std::make_shared<GuiAppLifecycle>(); } };

const NotifierProvider<AppSyncController> appSyncControllerProvider { "appSyncControllerProvider" };

AppSyncState AppSyncController::build()
{
    Ref& ref = this->ref();
    database_ = ref.watch(localDatabaseProvider);
    tokens_ = ref.watch(secureTokenStorageProvider);
    offlineQueue_ = ref.watch(offlineQueueRepositoryProvider);
    ordersRepository_ = ref.watch(ordersRepositoryProvider);
    agentsRepository_ = ref.watch(agentsRepositoryProvider);
    customersRepository_ = ref.watch(customersRepositoryProvider);
    expensesRepository_ = ref.watch(expensesRepositoryProvider);
    dashboardRepository_ = ref.watch(dashboardRepositoryProvider);
    connectivity_ = ref.watch(connectivityProvider);
    lifecycle_ = ref.watch(appLifecycleProvider);

    // Connections end with this build; a rebuilt controller makes its own.
    const QMetaObject::Connection onConnectivity = connect(connectivity_.get(),
        &Connectivity::connectivityChanged, this, [this](const QList<ConnectivityKind>& results) {
            if (alive()) {
                detached(handleConnectivity(results), "Sync after a connectivity change");
            }
        });
    const QMetaObject::Connection onResume = connect(lifecycle_.get(), &AppLifecycle::resumed, this, [this] {
        if (alive()) {
            detached(syncStaleResources(), "Sync on resume");
        }
    });
    auto refusals = std::make_shared<StreamSubscription>(followRefusals());
    ref.onDispose([onConnectivity, onResume, refusals] {
        QObject::disconnect(onConnectivity);
        QObject::disconnect(onResume);
        refusals->cancel();
    });
    // Pulls need a signed-in user: a sign-in, or the session restored at
    // start-up, starts the role's pull at once rather than at the next tick.
    // A sign-out forgets when the emptied resources were pulled, so the next
    // sign-in pulls them at once.
    ref.listen(authControllerProvider,
        [this](const std::optional<AppUser>& previous, const std::optional<AppUser>& next) {
            if (!alive()) {
                return;
            }
            if (!previous && next) {
                detached(syncStaleResources(), "Sync after sign-in");
            } else if (previous && !next) {
                detached(forgetLastSuccesses(), "Forgetting the pull times");
            }
        });
    // Any request of the run that gets no answer at all marks the device offline
    // at once, and any answer (a pull's, a screen's, the live channel's) clears it.
    ref.listen(serviceReachabilityProvider, [this](ServiceReachability, ServiceReachability next) {
        if (alive() && next != ServiceReachability::unknown) {
            setOffline(next == ServiceReachability::unreachable);
        }
    });
    detached(runTimer(), "The sync timer");
    // The start reads and sets the state, so it begins once build() has returned.
    QTimer::singleShot(0, this, [this] {
        if (alive()) {
            detached(bootstrap(), "Sync initialization");
        }
    });
    return AppSyncState { .isOffline
        = ref.read(serviceReachabilityProvider) == ServiceReachability::unreachable };
}

StreamSubscription AppSyncController::followRefusals()
{
    // The writes refused for good so far; none when the first list has not come yet.
    auto known = std::make_shared<std::optional<QSet<QString>>>();
    return offlineQueue_->watchQueuedWrites().listen([this, known](const QList<QueuedWrite>& writes) {
        QSet<QString> refused;
        std::set<SyncResource> pulls;
        for (const QueuedWrite& write : writes) {
            if (!write.refused) {
                continue;
            }
            refused.insert(write.id);
            const std::optional<SyncResource> resource = syncResourceOfWrite(write.path);
            if (*known && !(*known)->contains(write.id) && resource) {
                pulls.insert(*resource);
            }
        }
        *known = std::move(refused);
        for (const SyncResource resource : pulls) {
            if (alive()) {
                detached(syncResource(resource), "Pull after a refused write");
            }
        }
    });
}

QCoro::Task<> AppSyncController::runTimer()
{
    const Lifetime lifetime = this->lifetime();
    for (;;) {
        co_await Clock::current().sleep(timerInterval);
        if (!lifetime) {
            co_return;
        }
        detached(syncStaleResources(), "Periodic sync");
    }
}

QCoro::Task<> AppSyncController::bootstrap()
{
    const Lifetime lifetime = this->lifetime();
    try {
        auto hydrating = hydrateResourceTimes();
        co_await std::move(hydrating);
        if (!lifetime) {
            co_return;
        }
        auto checking = connectivity_->checkConnectivity();
        const QList<ConnectivityKind> results = co_await std::move(checking);
        if (!lifetime) {
            co_return;
        }
        auto handling = handleConnectivity(results);
        co_await std::move(handling);
    } catch (const std::exception& error) {
        if (lifetime) {
            qDebug().noquote() << "Sync initialization" << error.what();
        }
    }
}

QString AppSyncController::lastSuccessKey(SyncResource resource)
{
    return u"sync." + syncResourceName(resource) + u".last_success_at";
}

QString AppSyncController::lastSuccessText(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QCoro::Task<> AppSyncController::hydrateResourceTimes()
{
    const Lifetime lifetime = this->lifetime();
    QStringList keys;
    for (const SyncResource resource : allSyncResources) {
        keys.append(lastSuccessKey(resource));
    }
    const auto database = database_;
    auto reading = database->localSettings().select().where(LocalSettings::key.isIn(keys)).get();
    const std::vector<LocalSetting> rows = co_await std::move(reading);
    if (!lifetime) {
        co_return;
    }
    AppSyncState next = state();
    for (const SyncResource resource : allSyncResources) {
        const auto row = std::find_if(rows.begin(), rows.end(),
            [&](const LocalSetting& setting) { return setting.key == lastSuccessKey(resource); });
        const std::optional<QDateTime> moment
            = row == rows.end() ? std::nullopt : parseIsoDateTime(row->value);
        // A pull that began meanwhile knows better than the stored moment.
        if (moment && !next.resources.contains(resource)) {
            next.resources[resource] = ResourceSyncState { false, std::nullopt, moment, true };
        }
    }
    setState(std::move(next));
}

QCoro::Task<> AppSyncController::forgetLastSuccesses()
{
    AppSyncState next;
    next.isOffline = state().isOffline;
    setState(std::move(next));
    QStringList keys;
    for (const SyncResource resource : allSyncResources) {
        keys.append(lastSuccessKey(resource));
    }
    auto deleting = database_->localSettings().deleteWhere(LocalSettings::key.isIn(keys));
    co_await std::move(deleting);
}

QCoro::Task<> AppSyncController::writeLastSyncedAt(SyncResource resource, QDateTime moment)
{
    const auto database = database_;
    auto writing = database->localSettings().upsert(
        LocalSettingsCompanion::insert(lastSuccessKey(resource), lastSuccessText(moment)));
    co_await std::move(writing);
}

std::optional<AppRole> AppSyncController::currentRole()
{
    const std::optional<AppUser> user = ref().read(authControllerProvider);
    return user ? std::optional<AppRole>(user->role) : std::nullopt;
}

void AppSyncController::setResource(SyncResource resource, ResourceSyncState next)
{
    AppSyncState updated = state();
    updated.resources[resource] = std::move(next);
    setState(std::move(updated));
}

void AppSyncController::setOffline(bool offline)
{
    if (state().isOffline != offline) {
        AppSyncState updated = state();
        updated.isOffline = offline;
        setState(std::move(updated));
    }
}

QCoro::Task<bool> AppSyncController::isOfflineNow()
{
    const Lifetime lifetime = this->lifetime();
    auto checking = connectivity_->checkConnectivity();
    const QList<ConnectivityKind> results = co_await std::move(checking);
    if (!lifetime) {
        co_return true;
    }
    const bool offline = isOfflineResults(results);
    if (offline) {
        setOffline(true);
    }
    co_return offline;
}

QCoro::Task<bool> AppSyncController::refreshOfflineStatus()
{
    return isOfflineNow();
}

QCoro::Task<> AppSyncController::syncResource(SyncResource resource, SyncOptions options)
{
    const Lifetime lifetime = this->lifetime();
    // The pull that runs takes the requests made meanwhile and runs once more for them.
    for (std::optional<SyncOptions> next = options; next && lifetime;) {
        bool ran = false;
        try {
            auto pulling = pull(resource, *next, ran);
            co_await std::move(pulling);
        } catch (const std::exception& error) {
            // Only the checks before the pull itself can fail here (connectivity, the keyring).
            if (lifetime) {
                qDebug().noquote() << "Sync failed for" << syncResourceName(resource) + u":" << error.what();
            }
        }
        next = ran && lifetime ? takeRequestedAgain(resource) : std::nullopt;
    }
}

void AppSyncController::requestAgain(SyncResource resource, SyncOptions options)
{
    // A pull for stale data only is answered by the running pull itself.
    if (options.staleOnly) {
        return;
    }
    const auto [entry, added] = requestedAgain_.try_emplace(resource, options);
    entry->second.prioritizeFailed = entry->second.prioritizeFailed || options.prioritizeFailed;
}

std::optional<SyncOptions> AppSyncController::takeRequestedAgain(SyncResource resource)
{
    const auto entry = requestedAgain_.find(resource);
    if (entry == requestedAgain_.end()) {
        return std::nullopt;
    }
    const SyncOptions options = entry->second;
    requestedAgain_.erase(entry);
    return options;
}

QCoro::Task<> AppSyncController::pull(SyncResource resource, SyncOptions options, bool& ran)
{
    const Lifetime lifetime = this->lifetime();
    auto checking = isOfflineNow();
    const bool offline = co_await std::move(checking);
    if (offline || !lifetime) {
        co_return;
    }
    if (state().resource(resource).isSyncing) {
        requestAgain(resource, options);
        co_return;
    }
    if (options.staleOnly) {
        const std::optional<QDateTime> last = state().resource(resource).lastSyncedAt;
        if (last && last->secsTo(Clock::current().now()) < staleAfter.count()) {
            co_return;
        }
    }
    // A stored token alone is no session: until the start-up has restored the
    // user (or someone signs in), nothing is replayed or pulled.
    if (!currentRole()) {
        co_return;
    }
    // What a pull of an ended session brings back is neither stored (the
    // repositories check the database's clearings) nor published.
    const auto tokens = tokens_;
    const quint64 session = tokens->sessionGeneration();
    const auto sameSession = [&] { return lifetime && tokens->sessionGeneration() == session; };
    auto reading = tokens->readAccessToken();
    const std::optional<QString> token = co_await std::move(reading);
    if (!sameSession() || !token || token->isEmpty() || !currentRole()) {
        co_return;
    }
    // A request that started beside one that has begun meanwhile runs after it.
    if (state().resource(resource).isSyncing) {
        requestAgain(resource, options);
        co_return;
    }
    ran = true;
    ResourceSyncState current = state().resource(resource);
    current.isSyncing = true;
    current.errorMessage.reset();
    setResource(resource, current);
    const auto queue = offlineQueue_;
    const QueueOwner owner = queueOwnerOf(*ref().read(authControllerProvider));
    try {
        auto replaying = queue->replay(owner, options.prioritizeFailed);
        co_await std::move(replaying);
        if (!sameSession()) {
            co_return;
        }
        auto counting = queue->blockingCount(owner.id);
        const qint64 waiting = co_await std::move(counting);
        if (!sameSession()) {
            co_return;
        }
        if (waiting > 0) {
            current.isSyncing = false;
            current.errorMessage = api_messages::queuedWritesMustSync(waiting);
            setResource(resource, current);
            co_return;
        }
        auto pulling = pullResource(resource);
        co_await std::move(pulling);
        if (!sameSession()) {
            co_return;
        }
        const QDateTime now = Clock::current().now();
        auto writing = writeLastSyncedAt(resource, now);
        co_await std::move(writing);
        if (!sameSession()) {
            co_return;
        }
        setResource(resource, ResourceSyncState { false, std::nullopt, now, true });
        setOffline(false);
    } catch (const AppApiException& error) {
        if (sameSession()) {
            current.isSyncing = false;
            current.errorMessage = error.message();
            setResource(resource, current);
            // A refused certificate is no sign of a missing line: the failure says what it is.
            if (gotNoAnswer(error) && !error.peerUntrusted()) {
                setOffline(true);
            }
        }
    } catch (const std::exception& error) {
        if (sameSession()) {
            qDebug().noquote() << "Sync failed for" << syncResourceName(resource) + u":" << error.what();
            current.isSyncing = false;
            current.errorMessage = api_messages::refreshFailed();
            setResource(resource, current);
        }
    }
}

QCoro::Task<> AppSyncController::pullResource(SyncResource resource)
{
    // Held here: a rebuild may drop this controller's references meanwhile.
    const auto orders = ordersRepository_;
    const auto agents = agentsRepository_;
    const auto customers = customersRepository_;
    const auto expenses = expensesRepository_;
    const auto dashboard = dashboardRepository_;
    const std::optional<AppRole> role = currentRole();
    QCoro::Task<> pulling = [&]() -> QCoro::Task<> {
        switch (resource) {
        case SyncResource::dashboard:
            if (role == AppRole::superAdmin || role == AppRole::admin) {
                return dashboard->syncAdminDashboard();
            }
            return role == AppRole::receptionist ? noRequest() : dashboard->syncAgentDashboard();
        case SyncResource::agents:
            return agents->syncAgents();
        case SyncResource::admins:
            return agents->syncAdmins();
        case SyncResource::receptionists:
            return agents->syncReceptionists();
        case SyncResource::orders:
            return orders->syncOrders();
        case SyncResource::customers:
            return customers->syncCustomers();
        case SyncResource::customerLocations:
            return customers->syncCustomerLocations();
        case SyncResource::expenses:
            return expenses->syncExpenses();
        }
        return noRequest();
    }();
    co_await std::move(pulling);
}

QCoro::Task<> AppSyncController::syncResourceIfStale(SyncResource resource, std::chrono::milliseconds maxAge)
{
    // Known to be offline, a screen's opening would only fail again: the
    // offline notice says so once, and what brings the connection back pulls.
    if (state().isOffline) {
        co_return;
    }
    const ResourceSyncState current = state().resource(resource);
    if (shouldSyncResource(current.isSyncing, current.lastSyncedAt, maxAge, Clock::current().now())) {
        auto pulling = syncResource(resource);
        co_await std::move(pulling);
    }
}

QCoro::Task<> AppSyncController::syncDashboardFirst()
{
    const std::optional<AppRole> role = currentRole();
    if (role && role != AppRole::receptionist) {
        auto pulling = syncResource(SyncResource::dashboard);
        co_await std::move(pulling);
    }
}

QCoro::Task<> AppSyncController::customersThenLocations(bool withLocations)
{
    const Lifetime lifetime = this->lifetime();
    auto customers = syncResource(SyncResource::customers, { .staleOnly = true });
    co_await std::move(customers);
    if (withLocations && lifetime) {
        auto locations = syncResource(SyncResource::customerLocations, { .staleOnly = true });
        co_await std::move(locations);
    }
}

QCoro::Task<> AppSyncController::syncStaleResources()
{
    const Lifetime lifetime = this->lifetime();
    auto checking = isOfflineNow();
    const bool offline = co_await std::move(checking);
    if (offline || !lifetime) {
        co_return;
    }
    const QList<SyncResource> resources = syncPriorityForRole(currentRole());
    std::vector<QCoro::Task<>> pulls;
    for (const SyncResource resource : resources) {
        switch (resource) {
        case SyncResource::dashboard:
            pulls.push_back(syncDashboardFirst());
            break;
        case SyncResource::customers:
            pulls.push_back(customersThenLocations(resources.contains(SyncResource::customerLocations)));
            break;
        case SyncResource::customerLocations:
            break; // after customers
        default:
            pulls.push_back(syncResource(resource, { .staleOnly = true }));
            break;
        }
    }
    auto all = awaitAll(std::move(pulls));
    co_await std::move(all);
}

QCoro::Task<> AppSyncController::retryFailedFirst()
{
    const Lifetime lifetime = this->lifetime();
    auto checking = isOfflineNow();
    const bool offline = co_await std::move(checking);
    if (offline || !lifetime) {
        co_return;
    }
    std::vector<QCoro::Task<>> pulls;
    for (const SyncResource resource : syncPriorityForRole(currentRole())) {
        pulls.push_back(syncResource(resource, { .prioritizeFailed = true }));
    }
    auto all = awaitAll(std::move(pulls));
    co_await std::move(all);
}

QCoro::Task<> AppSyncController::refreshConnectivityAndSync()
{
    const Lifetime lifetime = this->lifetime();
    auto checking = isOfflineNow();
    const bool offline = co_await std::move(checking);
    if (offline || !lifetime) {
        co_return;
    }
    setOffline(false);
    auto retrying = retryFailedFirst();
    co_await std::move(retrying);
}

QCoro::Task<> AppSyncController::handleConnectivity(QList<ConnectivityKind> results)
{
    if (isOfflineResults(results)) {
        setOffline(true);
    } else if (!state().isOffline) {
        auto pulling = syncStaleResources();
        co_await std::move(pulling);
    } else {
        setOffline(false);
        auto retrying = retryFailedFirst();
        co_await std::move(retrying);
    }
}

QCoro::Task<bool> AppSyncController::hasAnyLocalDataForRole(AppRole role)
{
    const QString snapshotRole = role == AppRole::superAdmin || role == AppRole::admin
        ? QStringLiteral("admin")
        : role == AppRole::receptionist ? QStringLiteral("receptionist")
                                        : QStringLiteral("agent");
    auto checking = database_->connection().run([snapshotRole](sql::Session& session) {
        return hasAnyRow<LocalDashboardSnapshot>(session, LocalDashboardSnapshots::role.equals(snapshotRole))
            || hasAnyRow<LocalOrder>(session) || hasAnyRow<LocalExpense>(session)
            || hasAnyRow<LocalCustomer>(session) || hasAnyRow<LocalUser>(session);
    });
    co_return co_await std::move(checking);
}

} // namespace dovrenta
