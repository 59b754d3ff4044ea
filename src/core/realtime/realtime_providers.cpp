/*
 * Ties the live channel to the current tenant and the signed-in user. One provider builds the
 * channel and copies its state and retry time into the notifiers. The other watches that channel
 * and the user, and passes events, state changes, resumes and network changes to a coordinator,
 * whose actions start pulls or invalidate the providers behind the boards. The same channel can
 * outlast several users, so each coordinator has to detach itself from it when it is disposed.
 */
#include "core/realtime/realtime_providers.h"

#include "core/api/api_client_provider.h"
#include "core/api/http_client_provider.h"
#include "core/api/service_reachability.h"
#include "core/sync/app_lifecycle.h"
#include "core/sync/app_sync_controller.h"
#include "core/utils/clock.h"
#include "core/utils/detached.h"
#include "features/auth/application/auth_controller.h"
#include "features/kitchen/data/kitchen_repository.h"
#include "features/pos/data/pos_draft_repository.h"
#include "features/pos/data/pos_repository.h"
#include "features/tenant/application/tenant_controller.h"

#include <QDebug>
#include <QPointer>

namespace dovrenta {

namespace {

// The actions keep a reference to ref, so they may run only while the provider that built them
// lives; disposing the coordinator ends their use. The permission is read once, which is enough
// because a changed user rebuilds the coordinator.
AppRealtimeRefreshCoordinator::Actions coordinatorActions(Ref& ref, const AppUser& user)
{
    // Only a member who may use the POS asks for its drafts.
    const bool usesPos = user.hasPermission(QStringLiteral("pos.access"));
    return {
        .syncResource =
            [&ref](SyncResource resource) {
                // A failed start is logged and dropped, so it does not travel up into the
                // coordinator that asked for the pull.
                try {
                    ref.read(appSyncControllerProvider.notifier()).syncResource(resource);
                } catch (const std::exception& error) {
                    qDebug() << "Live refresh could not start a pull:" << error.what();
                }
            },
        .refreshKitchen =
            [&ref] {
                ref.invalidate(kotTicketsProvider);
                ref.invalidate(kitchenChefsProvider);
            },
        .refreshPos =
            [&ref] {
                ref.invalidate(posBootstrapProvider);
                ref.invalidate(posDailyReportProvider);
                ref.invalidate(posBillProvider);
                ref.invalidate(posTableDetailsProvider);
                ref.invalidate(orderBillsProvider);
            },
        .refreshPosDrafts =
            [&ref, usesPos] {
                if (usesPos) {
                    detached(ref.read(posDraftRepositoryProvider)->refreshRemoteDrafts(),
                        "Pulling the POS drafts");
                }
            },
    };
}

// Renews the session through the API client, which shares one renewal among its callers.
QCoro::Task<bool> renewSessionOf(std::shared_ptr<ApiClient> api)
{
    // The client is taken by value, so the coroutine keeps it alive during the renewal. A null
    // client means that the provider is gone, and the answer is false without a request.
    if (!api) {
        co_return false;
    }
    auto renewing = api->refreshSession();
    co_return co_await std::move(renewing);
}

} // namespace

const Provider<AppConfigOptions> realtimeOptionsProvider { "realtimeOptionsProvider",
    [](Ref&) { return AppConfigOptions::compiled(); } };

const Provider<std::shared_ptr<AppRealtimeService>> appRealtimeServiceProvider { "appRealtimeServiceProvider",
    [](Ref& ref) {
        // Only the id is selected, so the channel depends on which tenant is current and not on
        // its other fields. Without a tenant the id is nullopt.
        const auto tenantId = ref.watch(tenantControllerProvider.select(
            [](const TenantState& tenant) { return tenant ? std::optional(tenant->id()) : std::nullopt; }));
        // The last reference may be dropped while the service is still emitting a signal, so the
        // deleter leaves the deletion to the event loop.
        std::shared_ptr<AppRealtimeService> service(
            new AppRealtimeService(AppRealtimeService::channelNamesFor(tenantId),
                ref.watch(httpClientProvider), ref.watch(realtimeOptionsProvider)),
            [](AppRealtimeService* disposed) { disposed->deleteLater(); });
        ref.onDispose([service] { service->dispose(); });
        // Only the service's own API answering shows that the service can be
        // reached: a realtime server elsewhere may be up while it is down.
        QPointer<ServiceReachabilityNotifier> reachability
            = &ref.read(serviceReachabilityProvider.notifier());
        service->setHooks({
            .renewSession =
                [&ref, lifetime = ref.lifetime()] {
                    // The lifetime is tested before ref is touched, because the service can be
                    // held by others after this provider's ref has ended.
                    return renewSessionOf(lifetime ? ref.read(apiClientProvider) : nullptr);
                },
            .serviceAnswered =
                [reachability] {
                    if (reachability) {
                        reachability->noteAnswer();
                    }
                },
            .spread = {},
        });
        // The notifiers are not owned here. A QPointer turns null when its object is destroyed, so
        // the handlers below test it before each use.
        QPointer<LiveUpdatesNotifier> live = &ref.read(liveUpdatesProvider.notifier());
        QPointer<LiveRetryAtNotifier> retryAt = &ref.read(liveRetryAtProvider.notifier());
        // The signal tells only later changes, so the first state is copied by hand, and a retry
        // time left by the previous channel is cleared.
        live->set(service->liveUpdates());
        retryAt->set({});
        QObject::connect(service.get(), &AppRealtimeService::liveUpdatesChanged, service.get(),
            [live, retryAt](LiveUpdates state) {
                if (live) {
                    live->set(state);
                }
                if (retryAt && state != LiveUpdates::refused) {
                    retryAt->set({});
                }
            });
        QObject::connect(service.get(), &AppRealtimeService::reconnectScheduled, service.get(),
            [retryAt, channel = service.get()](std::chrono::milliseconds delay) {
                // Only a refused channel's delay is kept, so the state must already be refused
                // when the delay is announced. A delay of 60000 ms announced at 12:00:00 is stored
                // as 12:01:00.
                if (retryAt && channel->liveUpdates() == LiveUpdates::refused) {
                    retryAt->set(Clock::current().now().addMSecs(delay.count()));
                }
            });
        return service;
    } };

const Provider<std::shared_ptr<AppRealtimeRefreshCoordinator>> appRealtimeCoordinatorProvider {
    "appRealtimeCoordinatorProvider",
    [](Ref& ref) -> std::shared_ptr<AppRealtimeRefreshCoordinator> {
        // Both are watched before the user is tested, so a later sign-in or a new channel rebuilds
        // this provider even when it returned null.
        const std::optional<AppUser> user = ref.watch(authControllerProvider);
        const std::shared_ptr<AppRealtimeService> service = ref.watch(appRealtimeServiceProvider);
        if (!user) {
            service->stop();
            return nullptr;
        }
        auto coordinator = std::make_shared<AppRealtimeRefreshCoordinator>(coordinatorActions(ref, *user));
        const QMetaObject::Connection listening
            = QObject::connect(service.get(), &AppRealtimeService::eventReceived, service.get(),
                [coordinator](const AppRealtimeEvent& event) { coordinator->handle(event); });
        // While the channel is down, the boards it keeps current pull by themselves.
        coordinator->setLiveUpdates(service->liveUpdates());
        const QMetaObject::Connection following
            = QObject::connect(service.get(), &AppRealtimeService::liveUpdatesChanged, service.get(),
                [coordinator](LiveUpdates state) { coordinator->setLiveUpdates(state); });
        // Back from sleep, or on another network: the line may be dead without
        // a word, and what changed meanwhile was not told.
        const auto checkLine = [coordinator, channel = QPointer<AppRealtimeService>(service.get())] {
            if (channel) {
                channel->checkLine();
            }
            // The pull runs even if the channel is gone, since it does not depend on the line.
            coordinator->pullNow();
        };
        const QMetaObject::Connection resuming = QObject::connect(
            ref.read(appLifecycleProvider).get(), &AppLifecycle::resumed, service.get(), checkLine);
        const QMetaObject::Connection moving
            = QObject::connect(ref.read(connectivityProvider).get(), &Connectivity::connectivityChanged,
                service.get(), [checkLine](const QList<ConnectivityKind>& kinds) {
                    // Losing the network is ignored, as there is nothing to reach; a change that
                    // leaves some connection checks the line and pulls.
                    if (!isOfflineResults(kinds)) {
                        checkLine();
                    }
                });
        // The handlers hold the coordinator by shared pointer and hang on the service, which may
        // live on for the next user. Without disconnecting them, the old coordinator would stay
        // alive and go on handling events beside the new one. They are cut before dispose(), so no
        // signal reaches a disposed coordinator.
        ref.onDispose([coordinator, listening, following, resuming, moving] {
            for (const QMetaObject::Connection& connection : { listening, following, resuming, moving }) {
                QObject::disconnect(connection);
            }
            coordinator->dispose();
        });
        // Started only after the handlers are connected, so nothing that is emitted during the
        // start is missed.
        service->start();
        // A new sign-in tries a refused or backing-off channel again at once.
        service->retryNow();
        return coordinator;
    }
};

} // namespace dovrenta
