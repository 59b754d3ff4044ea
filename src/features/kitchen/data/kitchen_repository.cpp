#include "features/kitchen/data/kitchen_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/utils/format_error.h"
#include "core/utils/listed_records.h"
#include "features/pos/data/pos_repository.h"

#include <string>

namespace dovrenta {

namespace {

// Data that is neither a list nor null is an unexpected answer (code 900).
template <class R>
QCoro::Task<QList<R>> fetchList(ApiClient& api, QString path, std::string what, QueryParameters query = {})
{
    const DataParser<QList<R>> reader
        = [what = std::move(what)](const Json& data) { return readListAnswer<R>(data, what); };
    auto fetching = api.get<QList<R>>(std::move(path), reader, std::move(query));
    ApiEnvelope<QList<R>> answer = co_await std::move(fetching);
    co_return answer.data.value_or(QList<R>());
}

} // namespace

KitchenStaff KitchenStaff::fromJson(const Json& value)
{
    return { .id = json::readText(value, "id"),
        .name = json::readText(value, "name"),
        .mobileNumber = json::readText(value, "mobile_number") };
}

KitchenRepository::KitchenRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

QCoro::Task<QList<KotTicket>> KitchenRepository::listKots()
{
    auto fetching = fetchList<KotTicket>(*api_, QStringLiteral("/kitchen/kots"), "KOTs",
        { { QStringLiteral("include_history"), QStringLiteral("true") } });
    co_return co_await std::move(fetching);
}

QCoro::Task<QList<KitchenStaff>> KitchenRepository::listChefs()
{
    auto fetching = fetchList<KitchenStaff>(*api_, QStringLiteral("/kitchen/chefs"), "chefs");
    co_return co_await std::move(fetching);
}

QCoro::Task<KotTicket> KitchenRepository::act(KotTicket ticket, QString action, Json body)
{
    if (ticket.id.trimmed().isEmpty()) {
        throw FormatError(QStringLiteral("A KOT without an id cannot be changed."));
    }
    const DataParser<KotTicket> reader = [](const Json& data) { return KotTicket::fromJson(data); };
    ApiRequestOptions options {
        .body = std::move(body), .sendEmptyObject = true, .idempotencyKey = newIdempotencyKey()
    };
    auto sending = api_->request<KotTicket>(QStringLiteral("POST"),
        u"/kitchen/kots/" + apiPathSegment(ticket.id) + u'/' + action, reader, std::move(options));
    ApiEnvelope<KotTicket> answer = co_await std::move(sending);
    co_return answer.data ? std::move(*answer.data) : std::move(ticket);
}

QCoro::Task<KotTicket> KitchenRepository::accept(KotTicket ticket)
{
    return act(std::move(ticket), QStringLiteral("accept"));
}

QCoro::Task<KotTicket> KitchenRepository::markReady(KotTicket ticket)
{
    return act(std::move(ticket), QStringLiteral("ready"));
}

QCoro::Task<KotTicket> KitchenRepository::handoff(KotTicket ticket)
{
    return act(std::move(ticket), QStringLiteral("serve"));
}

QCoro::Task<KotTicket> KitchenRepository::markPrinted(KotTicket ticket)
{
    return act(std::move(ticket), QStringLiteral("printed"));
}

QCoro::Task<KotTicket> KitchenRepository::markPrintFailed(KotTicket ticket, QString error)
{
    return act(std::move(ticket), QStringLiteral("print-failed"), Json { { "error", error.toStdString() } });
}

QCoro::Task<KotTicket> KitchenRepository::assignChef(KotTicket ticket, KitchenStaff chef)
{
    return act(std::move(ticket), QStringLiteral("assign"), Json { { "chef_id", chef.id.toStdString() } });
}

QCoro::Task<KotTicket> KitchenRepository::setItemPrepared(qsizetype index, bool prepared, KotTicket ticket)
{
    return act(std::move(ticket), u"items/" + QString::number(index) + u"/prepared",
        Json { { "prepared", prepared } });
}

const Provider<std::shared_ptr<KitchenRepository>> kitchenRepositoryProvider { "kitchenRepositoryProvider",
    [](Ref& ref) { return std::make_shared<KitchenRepository>(ref.watch(apiClientProvider)); } };

const FutureProvider<QList<KotTicket>> kotTicketsProvider { "kotTicketsProvider",
    [](Ref& ref) -> QCoro::Task<QList<KotTicket>> {
        const auto repository = ref.watch(kitchenRepositoryProvider);
        auto fetching = repository->listKots();
        co_return co_await std::move(fetching);
    } };

const FutureProvider<QList<KitchenStaff>> kitchenChefsProvider { "kitchenChefsProvider",
    [](Ref& ref) -> QCoro::Task<QList<KitchenStaff>> {
        const auto repository = ref.watch(kitchenRepositoryProvider);
        auto fetching = repository->listChefs();
        co_return co_await std::move(fetching);
    } };

} // namespace dovrenta
