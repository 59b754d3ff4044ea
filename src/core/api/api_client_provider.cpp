#include "core/api/api_client_provider.h"

#include "core/api/auth_invalidation_notifier.h"
#include "core/api/http_client_provider.h"
#include "core/storage/secure_token_storage_provider.h"
#include "features/auth/data/auth_session_repository.h"
#include "features/tenant/application/tenant_controller.h"

#include <QPointer>

namespace dovrenta {

const Provider<std::shared_ptr<ApiClient>> apiClientProvider { "apiClientProvider",
    [](Ref& ref) {
        const TenantState tenant = ref.watch(tenantControllerProvider);
        // The counter's notifier lives for the whole run; the pointer guards the end of the run.
        QPointer<AuthInvalidationNotifier> invalidation = &ref.read(authInvalidationProvider.notifier());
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
            .feedback = AppFeedback(),
        });
    } };

} // namespace dovrenta
