#include "core/realtime/realtime_providers.h"

#include "core/api/api_client_provider.h"
#include "core/api/http_client_provider.h"
#include "core/api/service_reachability.h"
#include "core/sync/app_sync_controller.h"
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

AppRealtimeRefreshCoordinator::Actions coordinatorActions(Ref& ref, const AppUser& user)
{
    // Only a member who may use the POS asks for its drafts.
    const bool usesPos = user.hasPermission(QStringLiteral("pos.access"));
    return {
        .syncResource =
            [&ref](SyncResource resource) {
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
        const auto tenantId = ref.watch(tenantControllerProvider.select(
            [](const TenantState& tenant) { return tenant ? std::optional(tenant->id()) : std::nullopt; }));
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
        QPointer<LiveUpdatesNotifier> live = &ref.read(liveUpdatesProvider.notifier());
        live->set(service->liveUpdates());
        QObject::connect(
            service.get(), &AppRealtimeService::liveUpdatesChanged, service.get(), [live](LiveUpdates state) {
                if (live) {
                    live->set(state);
                }
            });
        return service;
    } };

const Provider<std::shared_ptr<AppRealtimeRefreshCoordinator>> appRealtimeCoordinatorProvider {
    "appRealtimeCoordinatorProvider",
    [](Ref& ref) -> std::shared_ptr<AppRealtimeRefreshCoordinator> {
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
        // While the channel is down, the boards it keeps current pull on the periodic sync's interval.
        static_assert(AppRealtimeRefreshCoordinator::pausedPullInterval == AppSyncController::timerInterval);
        coordinator->setLiveUpdates(service->liveUpdates());
        const QMetaObject::Connection following
            = QObject::connect(service.get(), &AppRealtimeService::liveUpdatesChanged, service.get(),
                [coordinator](LiveUpdates state) { coordinator->setLiveUpdates(state); });
        ref.onDispose([coordinator, listening, following] {
            QObject::disconnect(listening);
            QObject::disconnect(following);
            coordinator->dispose();
        });
        service->start();
        return coordinator;
    }
};

} // namespace dovrenta
