#pragma once

#include "core/state/providers.h"
#include "features/orders/data/delivery_order.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// The gateway of the order list: pulls the service's orders into local_orders.
class OrdersRepository : public std::enable_shared_from_this<OrdersRepository> {
public:
    OrdersRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue);

    // Fetches every page of GET "/orders" and reconciles local_orders with it
    // in one transaction: service rows the list no longer holds go, every
    // listed order is stored over its row, keeping what the device knows and
    // the service did not send (preserveLocalOrderFields). Nothing is written
    // unless every page arrived.
    QCoro::Task<> syncOrders();

    // The service's copy of an order, with the bill, payment, photos and lines
    // of the local copy where the service left them out.
    static DeliveryOrder preserveLocalOrderFields(DeliveryOrder remote, const DeliveryOrder& local);

    // A page's orders: a list, or an object whose "data" is a list; elements
    // that are not readable orders are dropped. Throws FormatError for anything
    // else, so that a page without its list never reads as no orders.
    static QList<DeliveryOrder> ordersFromPage(const Json& data);

private:
    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
};

// Rebuilt with the tenant's database, API client and offline queue.
extern const Provider<std::shared_ptr<OrdersRepository>> ordersRepositoryProvider;

} // namespace dovrenta
