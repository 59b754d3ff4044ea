/*
 * Keeps the menu in two local tables and lets them stand between the service and the screens. A
 * pull fetches both lists and replaces the tables in one go, while a save writes the local row
 * first and sends or queues the request afterwards. Readers see only the tables, through streams
 * that emit again on a change, so neither path has to tell a screen anything. Category and item
 * saves differ in how they build their record and then share one templated routine, driven by a
 * traits struct for each kind. The providers at the end bind a repository to the current member,
 * database and API client.
 */
#include "features/catalogue/data/catalogue_repository.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"
#include "core/api/app_api_exception.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/offline/local_first_write.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/offline_queue_repository.h"
#include "core/offline/service_pull.h"
#include "core/offline/temporary_id.h"
#include "core/utils/listed_records.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalog_local_rows.h"

#include <QDebug>

#include <algorithm>

namespace dovrenta {

namespace {

// How each kind of menu record is stored and sent.
template <class Record> struct CatalogRecord;

// The traits let save() work for both kinds without a branch: table, path, prefix of temporary
// ids, and conversions to the row and from the answer. A category has nothing that lives only on
// this device, so the saved record is ignored and the answer is taken whole.
template <> struct CatalogRecord<CatalogCategory> {
    using Table = LocalCatalogCategories;
    static constexpr char16_t temporaryPrefix[] = u"catalog_category";
    static QString collection() { return QStringLiteral("/catalog/categories"); }
    static LocalCatalogCategoriesCompanion toLocal(const CatalogCategory& category)
    {
        return categoryToLocal(category);
    }
    static CatalogCategory fromService(const Json& answer, const CatalogCategory&)
    {
        return CatalogCategory::fromJson(answer);
    }
};

template <> struct CatalogRecord<CatalogItem> {
    using Table = LocalCatalogItems;
    static constexpr char16_t temporaryPrefix[] = u"catalog_item";
    static QString collection() { return QStringLiteral("/catalog/items"); }
    // Saves go through savedItemToLocal, whereas a pull stores its items with itemToLocal; a new
    // local-only field has to be considered in both.
    static LocalCatalogItemsCompanion toLocal(const CatalogItem& item) { return savedItemToLocal(item); }
    // The service's copy keeps the picture picked on this device.
    static CatalogItem fromService(const Json& answer, const CatalogItem& saved)
    {
        CatalogItem item = CatalogItem::fromJson(answer);
        // itemBody never sends this path, so the answer cannot bring it back. It has to be copied
        // before the service's copy is stored over the local row, or the picked picture would be
        // lost with the first successful save.
        item.localImagePath = saved.localImagePath;
        return item;
    }
};

// A failure after which the write waits in the queue: the service could not
// be reached, or did not know the path.
bool waitsForService(int code)
{
    // Shared by both directions: a save that fails this way is queued, and a pull that fails this
    // way ends without an error. Adding a code here changes both.
    return code == app_error_code::noUsableAnswer || code == app_error_code::notFound;
}

Json categoryBody(const CatalogCategory& category)
{
    // The id is not part of the body: an update names it in the path, and a create leaves the
    // naming to the service.
    return Json { { "name", category.name.toStdString() },
        { "description", json::optionalText(category.description) },
        { "image_url", json::optionalText(category.imageUrl) }, { "is_active", category.isActive },
        { "sort_order", category.sortOrder } };
}

// The ingredients go out as the form gave them; the local row keeps them normalised.
Json itemBody(const CatalogItem& item, const QStringList& ingredients)
{
    Json portions = Json::array();
    for (const CatalogItemPortion& portion : item.portions) {
        portions.push_back(portion.toJson());
    }
    // Takes the ingredients as a separate argument because item.ingredients already holds the
    // normalised list by the time this runs. The local picture path is left out on purpose, as it
    // means something on this device only.
    return Json { { "category_id", item.categoryId.toStdString() },
        { "subcategory_id", json::optionalText(item.subcategoryId) }, { "name", item.name.toStdString() },
        { "description", json::optionalText(item.description) },
        { "image_url", json::optionalText(item.imageUrl) }, { "price", catalogPriceJson(item.price) },
        { "portions", portions }, { "food_type", foodTypeValue(item.foodType).toStdString() },
        { "ingredients", json::textList(ingredients) }, { "is_available", item.isAvailable },
        { "sort_order", item.sortOrder } };
}

// Joins the two tables in memory with two ordered queries instead of one joined query. Since items
// arrive sorted, appending each to its section keeps them in order there. A category without items
// still gives a section, with an empty list.
QList<CatalogSection> readSections(sql::Session& session)
{
    QList<CatalogSection> sections;
    QHash<QString, qsizetype> sectionOf;
    for (const LocalCatalogCategory& row : session.get(sql::Query<LocalCatalogCategory>()
                                                           .orderBy(LocalCatalogCategories::sortOrder)
                                                           .orderBy(LocalCatalogCategories::name))) {
        // The size before the append is the index the new section is about to get: the first
        // category maps to 0, the second to 1. Swapping these two lines would put every item one
        // section too far.
        sectionOf.insert(row.id, sections.size());
        sections.append(CatalogSection { categoryFromLocal(row), {} });
    }
    for (const LocalCatalogItem& row : session.get(sql::Query<LocalCatalogItem>()
                                                       .orderBy(LocalCatalogItems::sortOrder)
                                                       .orderBy(LocalCatalogItems::name))) {
        // An item whose category has no local row belongs to no section and is left out of the
        // menu, though its row stays stored.
        if (const auto section = sectionOf.constFind(row.categoryId); section != sectionOf.cend()) {
            sections[*section].items.append(itemFromLocal(row));
        }
    }
    return sections;
}

// One past the highest order in use, so a new record lands at the end. Orders 0, 1 and 5 give 6,
// as gaps are not filled; no rows give 0, and so do rows that all have negative orders.
template <class Row, class Column> qint64 nextSortOrder(const std::vector<Row>& rows, Column sortOrder)
{
    qint64 next = 0;
    for (const Row& row : rows) {
        next = std::max(next, row.*(sortOrder.rowField) + 1);
    }
    return next;
}

} // namespace

// An empty list and no list are different results here, and syncCatalogue depends on it: an empty
// one means the service has no records, so local ones may go, while none means the answer said
// nothing about them.
template <class Record> std::optional<QList<Record>> CatalogueRepository::listFromData(const Json& data)
{
    const Json* rows = data.is_array() ? &data : json::find(data, "data");
    if (rows == nullptr || !rows->is_array()) {
        return std::nullopt;
    }
    return readListedRecords<Record>(*rows, "catalogue");
}

// The template is public but defined in this source file, so these instantiations are what other
// files link against. A further record type needs its own line here.
template std::optional<QList<CatalogCategory>> CatalogueRepository::listFromData<CatalogCategory>(
    const Json&);
template std::optional<QList<CatalogItem>> CatalogueRepository::listFromData<CatalogItem>(const Json&);

CatalogueRepository::CatalogueRepository(std::shared_ptr<LocalDatabase> database,
    std::shared_ptr<ApiClient> api, std::shared_ptr<OfflineQueueRepository> queue,
    std::optional<QueueOwner> owner, bool mayManage)
    : database_(std::move(database))
    , api_(std::move(api))
    , queue_(std::move(queue))
    , owner_(std::move(owner))
    , mayManage_(mayManage)
{ }

QCoro::Task<> CatalogueRepository::syncCatalogue()
{
    // Holds the repository for the whole coroutine, because its provider may replace it while a
    // request is awaited. This also means the object must be owned by a shared_ptr, as the
    // provider makes it.
    const auto self = shared_from_this();
    std::optional<ServicePull> pull;
    std::optional<QList<CatalogCategory>> categories;
    std::optional<QList<CatalogItem>> items;
    try {
        // The pull begins before either list is fetched, so that the guard handed out at storing
        // time covers local writes made while the requests were on their way.
        auto beginning = ServicePull::begin(database_, queue_, owner_);
        pull.emplace(co_await std::move(beginning));
        auto fetchingCategories = api_->get<std::optional<QList<CatalogCategory>>>(
            CatalogRecord<CatalogCategory>::collection(), &listFromData<CatalogCategory>);
        const auto categoriesAnswer = co_await std::move(fetchingCategories);
        // The answer's data is an optional around the parser's own optional. This folds both into
        // one, so absent data and data without a list look the same to the check below.
        categories = categoriesAnswer.data.value_or(std::nullopt);
        auto fetchingItems = api_->get<std::optional<QList<CatalogItem>>>(
            CatalogRecord<CatalogItem>::collection(), &listFromData<CatalogItem>);
        const auto itemsAnswer = co_await std::move(fetchingItems);
        items = itemsAnswer.data.value_or(std::nullopt);
    } catch (const AppApiException& error) {
        // Being offline is normal for a till, so it leaves the local menu in place and reports
        // nothing. Nothing has been stored at this point, whichever of the awaits failed.
        if (!waitsForService(error.code())) {
            throw;
        }
        co_return;
    }
    // Both lists are required before anything is touched, so that new categories are never paired
    // with items of an older answer. A list that is present but empty passes and does clear its
    // table, apart from rows the guard keeps.
    if (!categories || !items) {
        // Replacing with a missing list would wipe the menu of every till.
        qWarning().noquote() << "The catalogue answer carried no" << (categories ? "items" : "categories")
                             << "list; the local menu stays as it was.";
        co_return;
    }
    auto storing = pull->store(
        [categories = *categories, items = *items](sql::Session& session, const PullGuard& guard) {
            QSet<QString> listedItems;
            for (const CatalogItem& item : items) {
                listedItems.insert(item.id);
            }
            QSet<QString> listedCategories;
            for (const CatalogCategory& category : categories) {
                listedCategories.insert(category.id);
            }
            // Deletions run from items to categories and the stores below from categories to
            // items, so a listed item is written only after the listed categories are in place.
            guard.deleteUnlisted<LocalCatalogItems>(session, listedItems);
            guard.deleteUnlisted<LocalCatalogCategories>(session, listedCategories);
            for (const CatalogCategory& category : categories) {
                guard.store(session, categoryToLocal(category));
            }
            for (const CatalogItem& item : items) {
                guard.store(session, itemToLocal(item));
            }
        });
    co_await std::move(storing);
}

// An empty string stands for a new record, and the save methods test for it before they look up a
// previous row. The empty body is there only because prepareWrite takes one; just the rewritten
// path is used.
QCoro::Task<QString> CatalogueRepository::currentId(std::optional<QString> id) const
{
    if (!id) {
        co_return QString();
    }
    // A record created on this device is called by the service's id once
    // its create has gone through: the queue rewrites a path made of the id alone.
    auto preparing = queue_->prepareWrite(*id, Json::object());
    const PreparedWrite prepared = co_await std::move(preparing);
    co_return prepared.path;
}

QCoro::Task<CatalogCategory> CatalogueRepository::saveCategory(CategoryDraft draft)
{
    const auto self = shared_from_this();
    if (!mayManage_) {
        // This throws, so nothing is read, written or sent for a member without the right. The
        // check comes first for that reason.
        refuseWithoutPermission();
    }
    auto resolving = currentId(draft.id);
    const QString id = co_await std::move(resolving);
    // The previous row and the next free order come from one session run. The row serves twice: it
    // supplies the sort order to keep, and save() puts it back if the service refuses the change.
    auto reading = database_->connection().run([id](sql::Session& session) {
        std::optional<LocalCatalogCategory> previous;
        if (!id.isEmpty()) {
            previous = session.getSingle(
                sql::Query<LocalCatalogCategory>().where(LocalCatalogCategories::id.equals(id)));
        }
        const qint64 next = nextSortOrder(
            session.get(sql::Query<LocalCatalogCategory>()), LocalCatalogCategories::sortOrder);
        return std::pair(previous, next);
    });
    const auto [previous, nextOrder] = co_await std::move(reading);
    // Decided by the draft and not by whether a local row was found. An edited category whose row
    // has meanwhile gone from the table is therefore still sent as an update, and takes the next
    // order in place of its lost one.
    const bool created = !draft.id.has_value();
    CatalogCategory category { created ? makeTemporaryId(CatalogRecord<CatalogCategory>::temporaryPrefix)
                                       : id,
        draft.name, draft.description, draft.imageUrl, std::nullopt, draft.isActive,
        previous ? previous->sortOrder : nextOrder };
    // Built while the record is still whole, since the next line moves it away.
    const Json body = categoryBody(category);
    auto saving = save(std::move(category), previous, created, body);
    co_return co_await std::move(saving);
}

QCoro::Task<CatalogItem> CatalogueRepository::saveItem(ItemDraft draft)
{
    const auto self = shared_from_this();
    if (!mayManage_) {
        refuseWithoutPermission();
    }
    auto resolving = currentId(draft.id);
    const QString id = co_await std::move(resolving);
    auto reading = database_->connection().run([id, categoryId = draft.categoryId](sql::Session& session) {
        std::optional<LocalCatalogItem> previous;
        if (!id.isEmpty()) {
            previous
                = session.getSingle(sql::Query<LocalCatalogItem>().where(LocalCatalogItems::id.equals(id)));
        }
        // Items are numbered within their category, unlike categories, which share one sequence.
        // With orders 0 to 3 in this category a new item gets 4, whatever the other categories
        // hold.
        const qint64 next = nextSortOrder(session.get(sql::Query<LocalCatalogItem>().where(
                                              LocalCatalogItems::categoryId.equals(categoryId))),
            LocalCatalogItems::sortOrder);
        return std::pair(previous, next);
    });
    const auto [previous, nextOrder] = co_await std::move(reading);
    const bool created = !draft.id.has_value();
    CatalogItem item;
    item.id = created ? makeTemporaryId(CatalogRecord<CatalogItem>::temporaryPrefix) : id;
    item.categoryId = draft.categoryId;
    item.name = draft.name;
    item.description = draft.description;
    item.imageUrl = draft.imageUrl;
    item.subcategoryId = draft.subcategoryId;
    item.price = draft.price;
    item.foodType = draft.foodType;
    item.ingredients = normalizeIngredients(draft.ingredients);
    // The form's portions go through JSON so that they are read by portionsFromJson with this
    // item's id and price. Both fields must be set before this step.
    Json portions = Json::array();
    for (const CatalogItemPortion& portion : draft.portions) {
        portions.push_back(portion.toJson());
    }
    item.portions = portionsFromJson(portions, item.id, item.price);
    item.isAvailable = draft.isAvailable;
    // An edit keeps the order the row had, also when the draft moves the item to another category;
    // the order computed above is then unused.
    item.sortOrder = previous ? previous->sortOrder : nextOrder;
    item.localImagePath = draft.localImagePath;
    // Sends the portions as just rebuilt but the ingredients as typed, so the body and the local
    // row can differ in their ingredient texts.
    const Json body = itemBody(item, draft.ingredients);
    auto saving = save(std::move(item), previous, created, body);
    co_return co_await std::move(saving);
}

// Describes the write as data and callbacks and leaves the order of steps to writeLocalFirst:
// apply puts the new row in, restore undoes it after a final refusal. For a create,
// createsTemporaryId names the made-up id so that it can later give way to the service's; for an
// update it stays empty.
template <class Record, class Local>
QCoro::Task<Record> CatalogueRepository::save(
    Record record, std::optional<Local> previous, bool created, Json body)
{
    using Kind = CatalogRecord<Record>;
    using Table = typename Kind::Table;
    const auto self = shared_from_this();
    // The row is converted once and captured by value, because the callbacks run after this point
    // in the coroutine and must not depend on the record staying unchanged.
    const auto row = Kind::toLocal(record);
    LocalFirstWrite write { .method = created ? QStringLiteral("POST") : QStringLiteral("PUT"),
        .path = created ? Kind::collection() : QString(Kind::collection() + u'/' + apiPathSegment(record.id)),
        .body = std::move(body),
        .apply = [row](sql::Session& session) { session.upsert(row); },
        // Refused for good (or not even queued): the local row goes back to what
        // it was, so that the menu never shows a change the service did not take.
        .restore =
            [id = record.id, previous](sql::Session& session) {
                // Deleted first: an upsert alone would keep the new values where the old ones were empty.
                session.deleteWhere(Table::id.equals(id));
                // A create has no previous row, so the deletion alone undoes it. For an update the
                // old row is written back complete.
                if (previous) {
                    session.upsert(sql::toCompanion(*previous));
                }
            },
        .createsTemporaryId = created ? record.id : QString(),
        .waitsForService = &waitsForService };
    auto writing = writeLocalFirst(database_, api_, queue_, owner_, std::move(write));
    const LocalFirstOutcome outcome = co_await std::move(writing);
    // When the service answered, its copy replaces the local row and is returned; when the write
    // was queued, the local record is returned. The first callback merges what only this device
    // knows into the answer, the second stores the result.
    auto keeping = keepServiceCopy<Record>(
        database_, record, outcome, created,
        [record](const Json& answer) { return Kind::fromService(answer, record); },
        [](sql::Session& session, const Record& stored) { session.upsert(Kind::toLocal(stored)); });
    co_return co_await std::move(keeping);
}

// Naming both tables matters, as a change to either reruns readSections as a whole. A table left
// out of this list would change without the screens noticing.
Stream<QList<CatalogSection>> CatalogueRepository::watchSections() const
{
    return sql::watchedStream<QList<CatalogSection>>(database_->connection().shared_from_this(),
        { LocalCatalogCategories::tableName, LocalCatalogItems::tableName }, &readSections);
}

// A missing row is a value of its own, none, and not an error, so a screen open on a category that
// gets deleted receives none and has to cope with it.
Stream<std::optional<CatalogCategory>> CatalogueRepository::watchCategory(const QString& id) const
{
    return database_->localCatalogCategories()
        .select()
        .where(LocalCatalogCategories::id.equals(id))
        .streamSingle()
        .map([](const std::optional<LocalCatalogCategory>& row) {
            return row ? std::optional(categoryFromLocal(*row)) : std::nullopt;
        });
}

Stream<std::optional<CatalogItem>> CatalogueRepository::watchItem(const QString& id) const
{
    return database_->localCatalogItems()
        .select()
        .where(LocalCatalogItems::id.equals(id))
        .streamSingle()
        .map([](const std::optional<LocalCatalogItem>& row) {
            return row ? std::optional(itemFromLocal(*row)) : std::nullopt;
        });
}

// Collects the paths in a set, so a picture shared by several items appears once and items without
// a picked picture add nothing.
QCoro::Task<QSet<QString>> CatalogueRepository::localImagePaths() const
{
    auto reading = database_->connection().run([](sql::Session& session) {
        QSet<QString> paths;
        for (const LocalCatalogItem& row : session.get(sql::Query<LocalCatalogItem>())) {
            if (row.localImagePath) {
                paths.insert(*row.localImagePath);
            }
        }
        return paths;
    });
    co_return co_await std::move(reading);
}

const Provider<bool> catalogueManageAllowedProvider { "catalogueManageAllowedProvider",
    [](Ref& ref) {
        // Selecting just the yes or no keeps other changes to the user from rebuilding whatever
        // watches this. Nobody signed in counts as not allowed.
        return ref.watch(authControllerProvider.select([](const std::optional<AppUser>& user) {
            return user && user->hasPermission(QStringLiteral("catalogue.manage"));
        }));
    } };

// The right and the owner are fixed when the repository is built, so a change of member or
// permission yields a new object instead of altering this one. Saves already running finish on the
// old one, which they keep alive themselves.
const Provider<std::shared_ptr<CatalogueRepository>> catalogueRepositoryProvider {
    "catalogueRepositoryProvider",
    [](Ref& ref) {
        return std::make_shared<CatalogueRepository>(ref.watch(localDatabaseProvider),
            ref.watch(apiClientProvider), ref.watch(offlineQueueRepositoryProvider), watchQueueOwner(ref),
            ref.watch(catalogueManageAllowedProvider));
    }
};

// Watching the repository, not merely reading it, moves the stream over to the new database when
// the repository is rebuilt. The two families below do the same for each id.
const StreamProvider<QList<CatalogSection>> catalogueSectionsProvider { "catalogueSectionsProvider",
    [](Ref& ref) { return ref.watch(catalogueRepositoryProvider)->watchSections(); } };

const StreamFamily<QString, std::optional<CatalogCategory>> catalogCategoryProvider {
    "catalogCategoryProvider",
    [](Ref& ref, const QString& id) { return ref.watch(catalogueRepositoryProvider)->watchCategory(id); }
};

const StreamFamily<QString, std::optional<CatalogItem>> catalogItemProvider { "catalogItemProvider",
    [](Ref& ref, const QString& id) { return ref.watch(catalogueRepositoryProvider)->watchItem(id); } };

} // namespace dovrenta
