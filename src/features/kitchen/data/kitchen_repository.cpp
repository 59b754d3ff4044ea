#include "features/kitchen/data/kitchen_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"

namespace dovrenta {

namespace {

Json unchanged(const Json& data)
{
    return data;
}

} // namespace

KitchenRepository::KitchenRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

QCoro::Task<Json> KitchenRepository::listKots()
{
    const QueryParameters query { { QStringLiteral("include_history"), QStringLiteral("true") } };
    auto fetching = api_->get<Json>(QStringLiteral("/kitchen/kots"), unchanged, query);
    const ApiEnvelope<Json> answer = co_await std::move(fetching);
    co_return answer.data.value_or(Json::array());
}

QCoro::Task<Json> KitchenRepository::listChefs()
{
    auto fetching = api_->get<Json>(QStringLiteral("/kitchen/chefs"), unchanged);
    const ApiEnvelope<Json> answer = co_await std::move(fetching);
    co_return answer.data.value_or(Json::array());
}

const Provider<std::shared_ptr<KitchenRepository>> kitchenRepositoryProvider { "kitchenRepositoryProvider",
    [](Ref& ref) { return std::make_shared<KitchenRepository>(ref.watch(apiClientProvider)); } };

const FutureProvider<Json> kotTicketsProvider { "kotTicketsProvider", [](Ref& ref) -> QCoro::Task<Json> {
                                                   const auto repository
                                                       = ref.watch(kitchenRepositoryProvider);
                                                   auto fetching = repository->listKots();
                                                   co_return co_await std::move(fetching);
                                               } };

const FutureProvider<Json> kitchenChefsProvider { "kitchenChefsProvider", [](Ref& ref) -> QCoro::Task<Json> {
                                                     const auto repository
                                                         = ref.watch(kitchenRepositoryProvider);
                                                     auto fetching = repository->listChefs();
                                                     co_return co_await std::move(fetching);
                                                 } };

} // namespace dovrenta
