/*
 * Builds the router around one shared holder of the signed-in user: the guard reads it on each
 * run, and the auth listener writes it and then refreshes the router.
 */
#include "shared/router/app_router_provider.h"

#include "features/auth/application/auth_controller.h"
#include "shared/router/route_guard.h"

namespace dovrenta {

const Provider<std::shared_ptr<AppRouter>> appRouterProvider { "appRouterProvider",
    [](Ref& ref) {
        auto user = std::make_shared<std::optional<AppUser>>(ref.read(authControllerProvider));
        auto router = std::make_shared<AppRouter>(
            [user](const RouteLocation& location) { return appRouteGuard(location, *user); });
        ref.listen(authControllerProvider,
            [user, weakRouter = std::weak_ptr<AppRouter>(router)](
                const std::optional<AppUser>&, const std::optional<AppUser>& next) {
                *user = next;
                if (const auto router = weakRouter.lock()) {
                    router->refresh();
                }
            });
        return router;
    } };

} // namespace dovrenta
