// The local database under load: what creating it costs, reconciling a full
// pull of orders as one batch (against raw SQLite writing the same rows), and
// re-delivering a large watched list after one write.
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "run_task.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace dovrenta {
namespace {

using test::runTask;

QString databaseFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("tervane_delivery.sqlite"));
}

// An order as a full pull stores it: every column present.
LocalOrdersCompanion order(const QString& id, int number)
{
    const QDateTime updated = QDateTime::fromSecsSinceEpoch(1767225600 + number);
    auto order
        = LocalOrdersCompanion::insert(id, QString::number(number), QStringLiteral("Customer %1").arg(number),
            QStringLiteral("98470%1").arg(number, 5, 10, QLatin1Char('0')),
            QStringLiteral("%1 MG Road, Kochi").arg(number), 240.0 + number % 50, QStringLiteral("phoneCall"),
            QStringLiteral("delivered"), updated);
    order.googleMapsLink = std::nullopt;
    order.latitude = 9.9312;
    order.longitude = 76.2673;
    order.billNumber = QStringLiteral("BILL-%1").arg(number);
    order.parcelImageUrl = std::nullopt;
    order.deliveryProofImageUrl = std::nullopt;
    order.paidAmount = 240.0;
    order.paymentType = QStringLiteral("cash");
    order.orderItemsJson = QStringLiteral(
        R"([{"catalog_item_id":"item-1","category_id":"cat-1","name":"Masala Dosa","portion_id":null,)"
        R"("portion_name":null,"unit_price":120,"quantity":2,"food_type":"veg","image_url":null,"line_total":240}])");
    order.orderType = QStringLiteral("delivery");
    order.orderNotes = std::nullopt;
    order.assignedAgentId = QStringLiteral("agent-7");
    order.assignedAgentName = QStringLiteral("Ravi");
    order.assignedAt = updated;
    order.outForDeliveryAt = updated;
    order.deliveredAt = updated;
    order.cashCollected = 240.0;
    order.createdAt = updated;
    return order;
}

std::vector<LocalOrdersCompanion> orders(int count)
{
    std::vector<LocalOrdersCompanion> list;
    for (int number = 0; number < count; ++number) {
        list.push_back(order(QUuid::createUuid().toString(QUuid::WithoutBraces), number));
    }
    return list;
}

// A fresh database file holding `rows`.
std::shared_ptr<LocalDatabase> databaseWith(const std::vector<LocalOrdersCompanion>& rows)
{
    QFile::remove(databaseFile());
    auto database = std::make_shared<LocalDatabase>();
    sql::Batch batch;
    for (const auto& row : rows) {
        batch.insert(row);
    }
    runTask(database->connection().batch(std::move(batch)));
    return database;
}

void CreateDatabaseProvider(benchmark::State& state)
{
    QFile::remove(databaseFile());
    for (auto _ : state) {
        ProviderContainer container;
        benchmark::DoNotOptimize(container.read(localDatabaseProvider));
    }
    if (QFile::exists(databaseFile())) {
        state.SkipWithError("creating the provider touched the file");
    }
}
BENCHMARK(CreateDatabaseProvider);

// A full pull of orders: upsert every listed order and delete the rows of the
// server ids it no longer lists, as one batch.
void ReconcileOrdersInOneBatch(benchmark::State& state)
{
    const int count = int(state.range(0));
    const auto listed = orders(count);
    const auto gone = orders(count / 10);
    QStringList goneIds;
    for (const auto& row : gone) {
        goneIds << row.id.value();
    }
    const auto database = databaseWith(listed);
    for (auto _ : state) {
        state.PauseTiming();
        sql::Batch restore;
        for (const auto& row : gone) {
            restore.upsert(row);
        }
        runTask(database->connection().batch(std::move(restore)));
        state.ResumeTiming();

        sql::Batch batch;
        for (const auto& row : listed) {
            batch.upsert(row);
        }
        batch.deleteWhere(LocalOrders::id.isIn(goneIds));
        runTask(database->connection().batch(std::move(batch)));
    }
    state.SetItemsProcessed(state.iterations() * count);
    runTask(database->close());
}
BENCHMARK(ReconcileOrdersInOneBatch)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same rows inserted into an empty table through the layer: one batch.
void InsertOrdersInOneBatch(benchmark::State& state)
{
    const auto rows = orders(int(state.range(0)));
    const auto database = databaseWith({});
    for (auto _ : state) {
        state.PauseTiming();
        runTask(database->localOrders().deleteAll());
        state.ResumeTiming();
        sql::Batch batch;
        for (const auto& row : rows) {
            batch.insert(row);
        }
        runTask(database->connection().batch(std::move(batch)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    runTask(database->close());
}
BENCHMARK(InsertOrdersInOneBatch)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Raw SQLite: the same rows inserted in one transaction with one prepared statement.
void InsertOrdersWithRawSqlite(benchmark::State& state)
{
    const auto rows = orders(int(state.range(0)));
    runTask(databaseWith({})->close());
    SQLite::Database file(databaseFile().toStdString(), SQLite::OPEN_READWRITE);
    const auto bindText = [](SQLite::Statement& insert, int index, const QString& text) {
        insert.bind(index, text.toStdString());
    };
    for (auto _ : state) {
        state.PauseTiming();
        file.exec("DELETE FROM local_orders");
        state.ResumeTiming();
        SQLite::Transaction transaction(file);
        SQLite::Statement insert(file,
            "INSERT INTO local_orders (id, order_number, customer_name, customer_phone,"
            " delivery_address, google_maps_link, latitude, longitude, order_amount,"
            " bill_number, parcel_image_url, delivery_proof_image_url, paid_amount,"
            " payment_type, order_items_json, order_source, order_type, order_notes,"
            " status, assigned_agent_id, assigned_agent_name, assigned_at,"
            " out_for_delivery_at, delivered_at, cash_collected, created_at, updated_at)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
            " ?, ?, ?, ?, ?)");
        for (const auto& row : rows) {
            const auto seconds = [](const QDateTime& time) { return int64_t(time.toSecsSinceEpoch()); };
            bindText(insert, 1, row.id.value());
            bindText(insert, 2, row.orderNumber.value());
            bindText(insert, 3, row.customerName.value());
            bindText(insert, 4, row.customerPhone.value());
            bindText(insert, 5, row.deliveryAddress.value());
            insert.bind(6);
            insert.bind(7, *row.latitude.value());
            insert.bind(8, *row.longitude.value());
            insert.bind(9, row.orderAmount.value());
            bindText(insert, 10, *row.billNumber.value());
            insert.bind(11);
            insert.bind(12);
            insert.bind(13, row.paidAmount.value());
            bindText(insert, 14, row.paymentType.value());
            bindText(insert, 15, row.orderItemsJson.value());
            bindText(insert, 16, row.orderSource.value());
            bindText(insert, 17, row.orderType.value());
            insert.bind(18);
            bindText(insert, 19, row.status.value());
            bindText(insert, 20, *row.assignedAgentId.value());
            bindText(insert, 21, *row.assignedAgentName.value());
            insert.bind(22, seconds(*row.assignedAt.value()));
            insert.bind(23, seconds(*row.outForDeliveryAt.value()));
            insert.bind(24, seconds(*row.deliveredAt.value()));
            insert.bind(25, row.cashCollected.value());
            insert.bind(26, seconds(*row.createdAt.value()));
            insert.bind(27, seconds(row.updatedAt.value()));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(InsertOrdersWithRawSqlite)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A screen's watched list of every order, re-delivered after one write.
void RedeliverWatchedListAfterOneWrite(benchmark::State& state)
{
    const auto rows = orders(int(state.range(0)));
    const auto database = databaseWith(rows);
    std::size_t deliveries = 0;
    std::size_t delivered = 0;
    auto list = database->localOrders().select();
    list.orderBy(LocalOrders::updatedAt, sql::SortOrder::Descending);
    const auto subscription = list.watch([&](std::vector<LocalOrder> orders) {
        delivered = orders.size();
        ++deliveries;
    });
    test::waitUntil([&] { return deliveries == 1; }, std::chrono::seconds(60));
    auto change = rows.front();
    for (auto _ : state) {
        const std::size_t before = deliveries;
        change.status = QStringLiteral("cancelled");
        runTask(database->localOrders().upsert(change));
        test::waitUntil([&] { return deliveries > before; }, std::chrono::seconds(60));
    }
    if (delivered != rows.size()) {
        state.SkipWithError("the watched list lost rows");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    runTask(database->close());
}
BENCHMARK(RedeliverWatchedListAfterOneWrite)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace dovrenta
