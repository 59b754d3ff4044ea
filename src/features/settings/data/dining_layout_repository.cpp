/*
 * Loads the dining areas from the service and sends it new or edited areas and tables. A draft
 * turns itself into a JSON body, and saveArea and saveTable hand that body with the draft's id to
 * the shared save, where the presence of an id decides between creating and updating. The
 * repository keeps no copy of the areas; diningAreasProvider fetches them through it.
 */
#include "features/settings/data/dining_layout_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/utils/listed_records.h"

namespace dovrenta {

namespace {

QList<DiningArea> readAreas(const Json& data)
{
    // An answer with neither form gives an empty list, not an error.
    const Json* list = data.is_array() ? &data : json::find(data, "data");
    return list != nullptr ? readListedRecords<DiningArea>(*list, "dining areas") : QList<DiningArea>();
}

void putSortOrder(Json& body, const std::optional<qint64>& sortOrder)
{
    // Without a number the key is left out altogether rather than sent as null.
    if (sortOrder) {
        body["sort_order"] = *sortOrder;
    }
}

} // namespace

Json DiningAreaDraft::toJson() const
{
    // The id is not part of the body; it travels separately and ends up in the request's path.
    Json body { { "name", name.toStdString() }, { "floor", json::optionalText(floor) },
        { "is_active", isActive } };
    putSortOrder(body, sortOrder);
    return body;
}

Json DiningTableDraft::toJson() const
{
    Json body { { "dining_area_id", diningAreaId.toStdString() }, { "name", name.toStdString() },
        { "seat_count", seatCount }, { "is_active", isActive } };
    putSortOrder(body, sortOrder);
    return body;
}

DiningLayoutRepository::DiningLayoutRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

QCoro::Task<QList<DiningArea>> DiningLayoutRepository::fetchAreas()
{
    // Keeps the repository, and with it api_, alive while the coroutine is suspended, even if the
    // caller drops its pointer. This needs an object owned by a shared_ptr, as the provider
    // creates it; otherwise shared_from_this throws.
    const auto self = shared_from_this();
    auto fetching = api_->get<QList<DiningArea>>(QStringLiteral("/pos/dining-areas"), readAreas);
    co_return (co_await std::move(fetching)).data.value_or(QList<DiningArea>());
}

QCoro::Task<> DiningLayoutRepository::save(QString collection, std::optional<QString> id, Json body)
{
    const auto self = shared_from_this();
    const QString method = id ? QStringLiteral("PATCH") : QStringLiteral("POST");
    // An area with id "7" is sent to "/pos/dining-areas/7", a new one to the collection itself.
    const QString path = id ? collection + u'/' + apiPathSegment(*id) : collection;
    // A new area or table is made once, however often the transport sends it.
    const QByteArray key = id ? QByteArray() : newIdempotencyKey();
    // The parser hands the JSON through unchanged, since the answer is not used; awaiting it
    // serves to wait for the end and to pass on a failure.
    auto sending = api_->request<Json>(method, path, [](const Json& data) { return data; },
        { .body = std::move(body), .idempotencyKey = key });
    co_await std::move(sending);
}

QCoro::Task<> DiningLayoutRepository::saveArea(DiningAreaDraft area)
{
    // This is no coroutine: the draft ends on return, while save owns its copies of the id and
    // body.
    return save(QStringLiteral("/pos/dining-areas"), area.id, area.toJson());
}

QCoro::Task<> DiningLayoutRepository::saveTable(DiningTableDraft table)
{
    return save(QStringLiteral("/pos/dining-tables"), table.id, table.toJson());
}

const Provider<std::shared_ptr<DiningLayoutRepository>> diningLayoutRepositoryProvider {
    "diningLayoutRepositoryProvider",
    [](Ref& ref) { return std::make_shared<DiningLayoutRepository>(ref.watch(apiClientProvider)); }
};

const FutureProvider<QList<DiningArea>> diningAreasProvider { "diningAreasProvider",
    [](Ref& ref) -> QCoro::Task<QList<DiningArea>> {
        // The ref is used only before the first suspension, and the local pointer holds the
        // repository during the fetch.
        const auto repository = ref.watch(diningLayoutRepositoryProvider);
        auto fetching = repository->fetchAreas();
        co_return co_await std::move(fetching);
    } };

} // namespace dovrenta
