/*
 * Reads and changes kitchen routing directly on the service, with no local copy and no offline
 * queue, so a failed request reaches the caller as an exception. Loading fetches categories and
 * kitchens side by side and returns them as one value. The three save methods only work out a path
 * and a body, then hand over to a common send step that picks the method from whether an id is
 * given.
 */
#include "features/catalogue/data/catalogue_settings_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/utils/listed_records.h"

#include <exception>
#include <stdexcept>

namespace dovrenta {

namespace {

// The envelope's list, each element through `read`; absent or null data is
// an empty list, any other value that is no list an unreadable answer.
template <class Record> DataParser<QList<Record>> listParser(std::string_view what)
{
    // The parser keeps a view of the label and runs when the answer arrives, so the label must
    // outlive the request. The string literals passed below do.
    return [what](const Json& data) { return readListAnswer<Record>(data, what); };
}

// A category's or subcategory's routing; no kitchen id is sent as null.
Json routingBody(const QString& name, const std::optional<QString>& kitchenId, bool isActive)
{
    return Json { { "name", name.toStdString() }, { "kitchen_id", json::optionalText(kitchenId) },
        { "is_active", isActive } };
}

// Saves have no use for the answer's data, so it is passed through unread and its shape cannot
// make a save fail.
const DataParser<Json> ignoreData = [](const Json& data) { return data; };

} // namespace

CatalogueSettingsRepository::CatalogueSettingsRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

QCoro::Task<QList<ManagedKitchen>> CatalogueSettingsRepository::listKitchens()
{
    const auto self = shared_from_this();
    auto fetching = api_->get<QList<ManagedKitchen>>(
        QStringLiteral("/kitchens"), listParser<ManagedKitchen>("kitchens"));
    co_return (co_await std::move(fetching)).data.value_or(QList<ManagedKitchen>());
}

QCoro::Task<QList<ManagedCatalogCategory>> CatalogueSettingsRepository::listCategories()
{
    const auto self = shared_from_this();
    // Asks for inactive categories as well, since the settings must be able to show them and
    // switch them on again.
    auto fetching = api_->get<QList<ManagedCatalogCategory>>(QStringLiteral("/catalog/categories"),
        listParser<ManagedCatalogCategory>("catalogue categories"),
        { { QStringLiteral("active_only"), QStringLiteral("false") } });
    co_return (co_await std::move(fetching)).data.value_or(QList<ManagedCatalogCategory>());
}

QCoro::Task<CatalogueSettingsData> CatalogueSettingsRepository::load()
{
    const auto self = shared_from_this();
    // Both requests are under way before either answer is awaited.
    auto categories = listCategories();
    auto kitchens = listKitchens();
    // Both are awaited even when one fails, so that no request outlives its task.
    CatalogueSettingsData data;
    // An exception is parked here so that the second await still happens. If both requests fail,
    // the one from the categories is kept and rethrown, and the one from the kitchens is dropped.
    std::exception_ptr failure;
    try {
        data.categories = co_await std::move(categories);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        data.kitchens = co_await std::move(kitchens);
    } catch (...) {
        failure = failure ? failure : std::current_exception();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return data;
}

// The id only selects between update and create; the path must already contain it. Parameters are
// taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> CatalogueSettingsRepository::send(QString path, std::optional<QString> id, Json body)
{
    const auto self = shared_from_this();
    const QString method = id ? QStringLiteral("PATCH") : QStringLiteral("POST");
    // A new kitchen, category or subcategory is made once, however often the transport sends it.
    const QByteArray key = id ? QByteArray() : newIdempotencyKey();
    auto sending
        = api_->request<Json>(method, path, ignoreData, { .body = std::move(body), .idempotencyKey = key });
    co_await std::move(sending);
}

// Not a coroutine itself: it returns the task of send(), which takes the hold on the repository.
// The body comes ready from the caller, unlike in the two methods below.
QCoro::Task<> CatalogueSettingsRepository::saveKitchen(Json body, std::optional<QString> id)
{
    QString path = QStringLiteral("/kitchens");
    if (id) {
        path += u'/' + apiPathSegment(*id);
    }
    return send(std::move(path), std::move(id), std::move(body));
}

QCoro::Task<> CatalogueSettingsRepository::saveCategory(
    std::optional<QString> id, QString name, std::optional<QString> kitchenId, bool isActive)
{
    // The path is complete before the id is moved into send().
    const QString path = id ? QString(QStringLiteral("/catalog/categories/") + apiPathSegment(*id))
                            : QStringLiteral("/catalog/categories");
    return send(path, std::move(id), routingBody(name, kitchenId, isActive));
}

QCoro::Task<> CatalogueSettingsRepository::saveSubcategory(QString categoryId, std::optional<QString> id,
    QString name, std::optional<QString> kitchenId, bool isActive)
{
    // A new subcategory of category c1 is posted to /catalog/categories/c1/subcategories, while an
    // existing one, s1, is patched at /catalog/subcategories/s1. The category id is not used in
    // that second case, so a save cannot move a subcategory.
    const QString path = id ? QString(QStringLiteral("/catalog/subcategories/") + apiPathSegment(*id))
                            : QString(QStringLiteral("/catalog/categories/") + apiPathSegment(categoryId)
                                + QStringLiteral("/subcategories"));
    return send(path, std::move(id), routingBody(name, kitchenId, isActive));
}

const Provider<std::shared_ptr<CatalogueSettingsRepository>> catalogueSettingsRepositoryProvider {
    "catalogueSettingsRepositoryProvider",
    [](Ref& ref) { return std::make_shared<CatalogueSettingsRepository>(ref.watch(apiClientProvider)); }
};

const FutureProvider<CatalogueSettingsData> catalogueSettingsProvider { "catalogueSettingsProvider",
    [](Ref& ref) -> QCoro::Task<CatalogueSettingsData> {
        // The local shared_ptr keeps the repository in place during the load, and watching it
        // reloads the settings when the API client is replaced.
        const auto repository = ref.watch(catalogueSettingsRepositoryProvider);
        auto loading = repository->load();
        co_return co_await std::move(loading);
    } };

} // namespace dovrenta
