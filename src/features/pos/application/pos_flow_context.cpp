#include "features/pos/application/pos_flow_context.h"

#include "core/utils/detached.h"
#include "features/auth/application/auth_controller.h"
#include "features/pos/application/pos_table_lock_controller.h"
#include "features/pos/data/pos_repository.h"

namespace dovrenta {

PosFlowContext::PosFlowContext(QObject& owner, ProviderContainer& container, PosInteractions& interactions,
    PosServices services, std::function<void()> changed)
    : owner_(owner)
    , container_(container)
    , interactions_(interactions)
    , services_(std::move(services))
    , changed_(std::move(changed))
{ }

void PosFlowContext::setBusy(bool busy)
{
    update([busy](PosState& s) {
        s.busy = busy;
        s.sending = s.sending && busy;
        s.paying = s.paying && busy;
    });
}

QScopeGuard<std::function<void()>> PosFlowContext::busyUntilEnd()
{
    setBusy(true);
    return QScopeGuard<std::function<void()>>([this, self = alive()] {
        if (self) {
            setBusy(false);
        }
    });
}

std::optional<AppUser> PosFlowContext::user() const
{
    return container_.read(authControllerProvider);
}

bool PosFlowContext::may(std::initializer_list<const char*> anyOf) const
{
    const std::optional<AppUser> signedIn = user();
    if (!signedIn || !signedIn->hasPermission(QStringLiteral("pos.access"))) {
        return false;
    }
    for (const char* key : anyOf) {
        if (signedIn->hasPermission(QString::fromLatin1(key))) {
            return true;
        }
    }
    return anyOf.size() == 0;
}

bool PosFlowContext::mayUsePos() const
{
    return may({});
}

PosTableLockController& PosFlowContext::locks() const
{
    return container_.read(posTableLockControllerProvider.notifier());
}

PosTableLockState PosFlowContext::lockState() const
{
    return container_.read(posTableLockControllerProvider);
}

void PosFlowContext::releaseTable(std::optional<QString> tableId)
{
    auto releasing = locks().release(std::move(tableId));
    detached(std::move(releasing), "Giving back a POS table");
}

std::shared_ptr<PosRepository> PosFlowContext::repository() const
{
    return container_.read(posRepositoryProvider);
}

std::optional<StoreConfig> PosFlowContext::storeConfig() const
{
    const AsyncValue<StoreConfig> config = container_.read(storeConfigProvider);
    return config.hasValue() ? std::optional(config.value()) : std::nullopt;
}

} // namespace dovrenta
