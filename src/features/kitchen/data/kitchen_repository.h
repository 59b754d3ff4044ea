#pragma once

#include "core/state/providers.h"
#include "core/utils/json.h"
#include "features/pos/data/kot_ticket.h"

#include <QCoroTask>

#include <memory>

namespace dovrenta {

class ApiClient;

// A member of staff who can be put on a ticket.
struct KitchenStaff {
    QString id;
    QString name;
    QString mobileNumber;

    static KitchenStaff fromJson(const Json& value);

    bool operator==(const KitchenStaff&) const = default;
};

// The kitchen's tickets and chefs, which live only on the service: nothing is
// kept locally and nothing is queued. Every failure is the API client's
// AppApiException, shown by it. Each action is sent with an idempotency key of
// its own and answers the ticket in its new state (the given ticket when the
// answer has no data); an action on a ticket without an id is refused with a
// FormatError before anything is sent. The lists leave out the elements that
// are no ticket (or chef) with an id.
class KitchenRepository {
public:
    explicit KitchenRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<QList<KotTicket>> listKots(); // GET "/kitchen/kots?include_history=true"
    QCoro::Task<QList<KitchenStaff>> listChefs(); // GET "/kitchen/chefs"

    QCoro::Task<KotTicket> accept(KotTicket ticket);
    QCoro::Task<KotTicket> markReady(KotTicket ticket);
    QCoro::Task<KotTicket> handoff(KotTicket ticket);
    QCoro::Task<KotTicket> markPrinted(KotTicket ticket);
    QCoro::Task<KotTicket> markPrintFailed(KotTicket ticket, QString error);
    QCoro::Task<KotTicket> assignChef(KotTicket ticket, KitchenStaff chef);
    // `index`: the item's position in the ticket's items.
    QCoro::Task<KotTicket> setItemPrepared(qsizetype index, bool prepared, KotTicket ticket);

private:
    QCoro::Task<KotTicket> act(KotTicket ticket, QString action, Json body = Json::object());

    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<KitchenRepository>> kitchenRepositoryProvider;

// The kitchen board's data; the realtime coordinator invalidates both together.
extern const FutureProvider<QList<KotTicket>> kotTicketsProvider;
extern const FutureProvider<QList<KitchenStaff>> kitchenChefsProvider;

} // namespace dovrenta
