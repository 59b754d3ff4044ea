#include "features/orders/data/orders_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/database/full_pull.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/database/sql/table_accessor.h"
#include "core/offline/offline_queue_providers.h"
#include "core/utils/clock.h"
#include "core/utils/format_error.h"
#include "features/agents/data/delivery_agent.h"
#include "features/orders/data/order_local_row.h"
#include "features/orders/data/order_snapshots.h"

#include <QHash>

namespace dovrenta {

OrdersRepository::OrdersRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
    std::shared_ptr<OfflineQueueRepository> queue, std::optional<QueueOwner> owner)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
    , owner_(std::move(owner))
{ }

QList<DeliveryOrder> OrdersRepository::ordersFromPage(const Json& data)
{
    const Json* list = data.is_array() ? &data : json::find(data, "data");
    if (list == nullptr || !list->is_array()) {
        throw FormatError(QStringLiteral("Orders must be a list."));
    }
    QList<DeliveryOrder> orders;
    for (const Json& element : *list) {
        try {
            orders.append(DeliveryOrder::fromJson(element));
        } catch (const FormatError&) {
        } catch (const Json::exception&) { }
    }
    return orders;
}

DeliveryOrder OrdersRepository::preserveLocalOrderFields(DeliveryOrder remote, const DeliveryOrder& local)
{
    if (!remote.billNumber) {
        remote.billNumber = local.billNumber;
    }
    if (!remote.paymentType && local.paidAmount > 0) {
        remote.paymentType = local.paymentType;
    }
    if (remote.paidAmount == 0 && local.paidAmount > 0) {
        remote.paidAmount = local.paidAmount;
    }
    if (!remote.parcelImageUrl) {
        remote.parcelImageUrl = local.parcelImageUrl;
    }
    if (!remote.deliveryProofImageUrl) {
        remote.deliveryProofImageUrl = local.deliveryProofImageUrl;
    }
    if (remote.items.isEmpty()) {
        remote.items = local.items;
    }
    return remote;
}

QCoro::Task<> OrdersRepository::syncOrders()
{
    const auto self = shared_from_this();
    const quint64 epoch = database_->sessionEpoch();
    auto fetching
        = api_->getAllPages<DeliveryOrder>(QStringLiteral("/orders"), &OrdersRepository::ordersFromPage);
    QList<DeliveryOrder> fetched = co_await std::move(fetching);
    // Stamped here: the rows are written on the database's thread.
    const QDateTime now = Clock::current().now().toLocalTime();
    for (DeliveryOrder& order : fetched) {
        order.updatedAt = order.updatedAt.value_or(now);
    }
    auto storing = database_->writeUnlessCleared(epoch, [fetched](sql::Session& session) {
        const QHash<QString, StoredOrderExtras> stored = readStoredOrderExtras(session);
        QSet<QString> listed;
        for (const DeliveryOrder& order : fetched) {
            listed.insert(order.id);
        }
        const QStringList gone = full_pull::unlistedServerIds(stored.keys(), listed);
        if (!gone.isEmpty()) {
            session.deleteWhere(LocalOrders::id.isIn(gone));
        }
        for (const DeliveryOrder& order : fetched) {
            const auto previous = stored.constFind(order.id);
            if (previous == stored.cend()) {
                session.upsert(orderToLocal(order));
            } else {
                session.upsert(orderToLocal(preserveLocalOrderFields(
                    order, order.items.isEmpty() ? previous->withItems() : previous->order)));
            }
        }
    });
    co_await std::move(storing);
}

Stream<RowSnapshot<DeliveryOrder>> OrdersRepository::watchOrders() const
{
    const auto query = sql::Query<LocalOrder>()
                           .orderBy(LocalOrders::createdAt, sql::SortOrder::Descending)
                           .orderBy(LocalOrders::updatedAt, sql::SortOrder::Descending);
    std::shared_ptr<sql::RowPatcher<LocalOrder>> patcher(new sql::RowPatcher<LocalOrder>(query),
        &state_detail::destroyOffUiThread<sql::RowPatcher<LocalOrder>>);
    std::shared_ptr<OrderSnapshots> orders(
        new OrderSnapshots, &state_detail::destroyOffUiThread<OrderSnapshots>);
    return sql::patchingStream<RowSnapshot<DeliveryOrder>>(database_->connection().shared_from_this(),
        { LocalOrders::tableName },
        [patcher, orders](sql::Session& session,
            const sql::WrittenRows& written) -> std::optional<RowSnapshot<DeliveryOrder>> {
            const std::optional<RowSnapshot<LocalOrder>> rows = patcher->read(session, written);
            if (!rows) {
                return std::nullopt;
            }
            return orders->follow(*rows);
        });
}

QCoro::Task<> OrdersRepository::updateStatus(DeliveryOrder, OrderStatus, std::optional<QString>)
{
    throw std::logic_error("not yet");
    co_return;
}

QCoro::Task<> OrdersRepository::assignAgent(DeliveryAgent, DeliveryOrder, std::optional<QString>)
{
    throw std::logic_error("not yet");
    co_return;
}

QCoro::Task<> OrdersRepository::selfAssignOrder(QString, QString, DeliveryOrder, QString)
{
    throw std::logic_error("not yet");
    co_return;
}

QCoro::Task<> OrdersRepository::markDelivered(DeliveryOrder, PaymentCollectionMode, double, double,
    std::optional<ExcessResolution>, std::optional<QString>, std::optional<QString>)
{
    throw std::logic_error("not yet");
    co_return;
}

QCoro::Task<> OrdersRepository::updateDeliveryLocation(DeliveryOrder, std::optional<QString>,
    std::optional<QString>, std::optional<double>, std::optional<double>)
{
    throw std::logic_error("not yet");
    co_return;
}

QCoro::Task<> OrdersRepository::updateOrder(DeliveryOrder, OrderDraft)
{
    throw std::logic_error("not yet");
    co_return;
}

QCoro::Task<> OrdersRepository::createOrder(OrderDraft)
{
    throw std::logic_error("not yet");
    co_return;
}

QCoro::Task<StartRunResult> OrdersRepository::startRun()
{
    throw std::logic_error("not yet");
    co_return StartRunResult {};
}

const Provider<std::shared_ptr<OrdersRepository>> ordersRepositoryProvider { "ordersRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<OrdersRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider), watchQueueOwner(ref));
    } };

const StreamProvider<RowSnapshot<DeliveryOrder>> offlineOrdersProvider { "offlineOrdersProvider",
    [](Ref& ref) { return ref.watch(ordersRepositoryProvider)->watchOrders(); } };

} // namespace dovrenta
