#pragma once

#include "features/pos/application/pos_state.h"
#include "features/pos/data/store_config.h"

#include <QPointer>
#include <QScopeGuard>

#include <functional>
#include <initializer_list>
#include <memory>

namespace dovrenta {

class PosRepository;
class PosTableLockController;
class ProviderContainer;
class ReceiptPrintService;
struct AppUser;
struct PosTableLockState;

// The customers' saved locations as the POS needs them.
class PosCustomerLocations {
public:
    virtual ~PosCustomerLocations() = default;

    // Brings the customer's saved locations up to date.
    virtual QCoro::Task<> refreshLocations(QString customerId) = 0;
    // Saves a new location for its customer; none when it was not saved.
    virtual QCoro::Task<std::optional<CustomerLocation>> saveLocation(CustomerLocation location) = 0;
};

// The services of the POS beside the providers; each may be missing.
struct PosServices {
    std::shared_ptr<ReceiptPrintService> printing;
    std::shared_ptr<PosCustomerLocations> customerLocations;
};

// What the flows of the POS share: the order on screen and the route, the
// providers, the services, the sheets and dialogs, and the signed-in user's
// permissions. The controller owns it together with its flows; after every
// wait a flow checks alive() before it touches itself or the context.
class PosFlowContext {
public:
    // `changed` is called after every change of the state.
    PosFlowContext(QObject& owner, ProviderContainer& container, PosInteractions& interactions,
        PosServices services, std::function<void()> changed);

    // Null once the controller, and with it every flow and this context, is gone.
    QPointer<QObject> alive() const { return QPointer<QObject>(&owner_); }

    ProviderContainer& container() const { return container_; }
    PosInteractions& interactions() const { return interactions_; }
    const PosServices& services() const { return services_; }

    const PosState& state() const { return state_; }
    template <class F> void update(F&& change)
    {
        change(state_);
        changed_();
    }
    void setBusy(bool busy);
    // Sets the busy state until the returned guard goes, unless the controller is gone first.
    QScopeGuard<std::function<void()>> busyUntilEnd();

    const PosRouteArguments& route() const { return route_; }
    void setRoute(PosRouteArguments route) { route_ = std::move(route); }

    std::optional<AppUser> user() const;
    // Whether the user may use the POS and holds any of `anyOf` (none needed when empty).
    bool may(std::initializer_list<const char*> anyOf) const;
    bool mayUsePos() const;

    PosTableLockController& locks() const;
    PosTableLockState lockState() const;
    // Gives the table back in the background.
    void releaseTable(std::optional<QString> tableId);

    std::shared_ptr<PosRepository> repository() const;
    std::optional<StoreConfig> storeConfig() const;

private:
    QObject& owner_;
    ProviderContainer& container_;
    PosInteractions& interactions_;
    PosServices services_;
    std::function<void()> changed_;
    PosRouteArguments route_;
    PosState state_;
};

} // namespace dovrenta
