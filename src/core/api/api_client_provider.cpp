#include "core/api/api_client_provider.h"

#include "core/api/auth_invalidation_notifier.h"
#include "core/api/http_client_provider.h"
#include "core/api/renewed_user_notifier.h"
#include "core/api/service_reachability.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/auth/data/auth_session_repository.h"
#include "features/tenant/application/tenant_controller.h"

#include <QPointer>

namespace dovrenta {

const Provider<std::shared_ptr<ApiClient>> apiClientProvider { "apiClientProvider",
    [](Ref& ref) {
        const TenantState tenant = ref.watch(tenantControllerProvider);
        // The notifiers live for the whole run; the pointers guard the end of the run.
        QPointer<AuthInvalidationNotifier> invalidation = &ref.read(authInvalidationProvider.notifier());
        QPointer<ServiceReachabilityNotifier> reachability
            = &ref.read(serviceReachabilityProvider.notifier());
        QPointer<RenewedUserNotifier> renewedUser = &ref.read(renewedUserProvider.notifier());
        return std::make_shared<ApiClient>(ApiClient::Dependencies {
            .http = ref.watch(httpClientProvider),
            .tokens = ref.watch(secureTokenStorageProvider),
            .sessions = ref.watch(authSessionRepositoryProvider),
            .hasTenant = tenant.has_value(),
            .isDemoTenant = tenant && tenant->isDemo(),
            .markInvalid =
                [invalidation] {
                    if (invalidation) {
                        invalidation->markInvalid();
                    }
                },
            .userRenewed =
                [renewedUser](const AppUser& user) {
                    if (renewedUser) {
                        renewedUser->renewed(user);
                    }
                },
            .feedback = AppFeedback(),
            .noteReachability =
                [reachability](bool answered) {
                    if (reachability) {
                        answered ? reachability->noteAnswer() : reachability->noteNoAnswer();
                    }
                },
        });
    } };

} // namespace dovrenta
