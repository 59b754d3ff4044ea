#pragma once

#include "core/offline/offline_queue_notes.h"
#include "core/state/providers.h"
#include "core/state/stream.h"
#include "features/catalogue/data/catalog_models.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;
class LocalDatabase;
class OfflineQueueRepository;

// What a category form saves.
struct CategoryDraft {
    std::optional<QString> id; // none: a new category
    QString name;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    bool isActive = true;
};

// What an item form saves.
struct ItemDraft {
    std::optional<QString> id; // none: a new item
    QString categoryId;
    std::optional<QString> subcategoryId;
    QString name;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    double price = 0;
    QList<CatalogItemPortion> portions;
    FoodType foodType = FoodType::other;
    QStringList ingredients;
    bool isAvailable = true;
    // The copy of a picture picked on this device; kept locally, never sent.
    std::optional<QString> localImagePath;
};

// The menu: categories and items in local_catalog_categories and
// local_catalog_items, fetched from the service when a catalogue screen asks,
// saved local-first with the offline queue behind, and published as live
// sections.
class CatalogueRepository : public std::enable_shared_from_this<CatalogueRepository> {
public:
    // `owner`: the signed-in member, under whom queued writes go out later;
    // `mayManage`: whether that member holds the right to change the menu.
    CatalogueRepository(std::shared_ptr<LocalDatabase> database, std::shared_ptr<ApiClient> api,
        std::shared_ptr<OfflineQueueRepository> queue, std::optional<QueueOwner> owner, bool mayManage);

    // The signed-in member's queued writes first, then GET
    // "/catalog/categories" and GET "/catalog/items"; when both answers carry
    // their lists, they replace the local menu in one transaction, leaving
    // alone what a PullGuard keeps (ServicePull). An answer without its list
    // keeps both tables as they are. No usable answer (900) or not found (310)
    // ends it quietly; other failures pass on.
    QCoro::Task<> syncCatalogue();

    // Writes the record locally at once, then sends it: POST for a new one
    // (under a temporary id until the service names it), PUT otherwise. No
    // usable answer (900) or not found (310) queues the write and returns the
    // local record; any other refusal restores the previous local row and
    // passes on. Without the right to manage the menu nothing is written or
    // sent: the refusal (code 211) is shown and thrown.
    QCoro::Task<CatalogCategory> saveCategory(CategoryDraft draft);
    QCoro::Task<CatalogItem> saveItem(ItemDraft draft);

    // Every category (sort order, then name) with its items (the same order),
    // now and whenever either table changes.
    Stream<QList<CatalogSection>> watchSections() const;
    // The stored category, or none; again whenever its table changes.
    Stream<std::optional<CatalogCategory>> watchCategory(const QString& id) const;
    // The stored item, or none; again whenever its table changes.
    Stream<std::optional<CatalogItem>> watchItem(const QString& id) const;
    // The pictures picked on this device that stored items use.
    QCoro::Task<QSet<QString>> localImagePaths() const;

    // A list answer: the array itself, or an object's "data" array; none
    // otherwise. Rows that cannot be read are skipped.
    template <class Record> static std::optional<QList<Record>> listFromData(const Json& data);

private:
    template <class Record, class Local>
    QCoro::Task<Record> save(Record record, std::optional<Local> previous, bool created, Json body);
    // The id a record is known by now (the service's once its create has
    // gone through); empty for none.
    QCoro::Task<QString> currentId(std::optional<QString> id) const;

    std::shared_ptr<LocalDatabase> database_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<OfflineQueueRepository> queue_;
    std::optional<QueueOwner> owner_;
    bool mayManage_;
};

// Whether the signed-in member holds `catalogue.manage`, the right to change the menu.
extern const Provider<bool> catalogueManageAllowedProvider;
// Rebuilt with the tenant's database, API client, offline queue and the signed-in member.
extern const Provider<std::shared_ptr<CatalogueRepository>> catalogueRepositoryProvider;
// The menu of the catalogue screens, the point of sale and the order form.
extern const StreamProvider<QList<CatalogSection>> catalogueSectionsProvider;
extern const StreamFamily<QString, std::optional<CatalogCategory>> catalogCategoryProvider;
extern const StreamFamily<QString, std::optional<CatalogItem>> catalogItemProvider;

} // namespace dovrenta
