#include "features/pos/data/pos_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"

namespace dovrenta {

PosRepository::PosRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<Json> PosRepository::fetch(QString path)
{
    const DataParser<Json> unchanged = [](const Json& data) { return data; };
    auto fetching = api_->get<Json>(std::move(path), unchanged);
    const ApiEnvelope<Json> answer = co_await std::move(fetching);
    co_return answer.data.value_or(Json());
}

QCoro::Task<Json> PosRepository::bootstrap()
{
    return fetch(QStringLiteral("/pos/bootstrap"));
}

QCoro::Task<Json> PosRepository::dailyReport()
{
    return fetch(QStringLiteral("/pos/reports/daily"));
}

QCoro::Task<Json> PosRepository::billDetails(QString billId)
{
    return fetch(u"/pos/bills/" + apiPathSegment(billId));
}

QCoro::Task<Json> PosRepository::tableDetails(QString tableId)
{
    return fetch(u"/pos/tables/" + apiPathSegment(tableId) + u"/details");
}

QCoro::Task<Json> PosRepository::orderBills(QString orderId)
{
    return fetch(u"/orders/" + apiPathSegment(orderId) + u"/bills");
}

const Provider<std::shared_ptr<PosRepository>> posRepositoryProvider{
    "posRepositoryProvider", [](Ref& ref) { return std::make_shared<PosRepository>(ref.watch(apiClientProvider)); }};

const FutureProvider<Json> posBootstrapProvider{"posBootstrapProvider", [](Ref& ref) -> QCoro::Task<Json> {
    const auto repository = ref.watch(posRepositoryProvider);
    auto fetching = repository->bootstrap();
    co_return co_await std::move(fetching);
}};

const FutureProvider<Json> posDailyReportProvider{"posDailyReportProvider", [](Ref& ref) -> QCoro::Task<Json> {
    const auto repository = ref.watch(posRepositoryProvider);
    auto fetching = repository->dailyReport();
    co_return co_await std::move(fetching);
}};

const FutureFamily<QString, Json> posBillProvider{
    "posBillProvider", [](Ref& ref, const QString& billId) -> QCoro::Task<Json> {
        const auto repository = ref.watch(posRepositoryProvider);
        auto fetching = repository->billDetails(billId);
        co_return co_await std::move(fetching);
    }};

const FutureFamily<QString, Json> posTableDetailsProvider{
    "posTableDetailsProvider", [](Ref& ref, const QString& tableId) -> QCoro::Task<Json> {
        const auto repository = ref.watch(posRepositoryProvider);
        auto fetching = repository->tableDetails(tableId);
        co_return co_await std::move(fetching);
    }};

const FutureFamily<QString, Json> orderBillsProvider{
    "orderBillsProvider", [](Ref& ref, const QString& orderId) -> QCoro::Task<Json> {
        const auto repository = ref.watch(posRepositoryProvider);
        auto fetching = repository->orderBills(orderId);
        co_return co_await std::move(fetching);
    }};

} // namespace dovrenta
