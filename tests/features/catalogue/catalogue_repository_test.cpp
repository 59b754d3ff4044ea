/*
 * Runs the catalogue repository against a sandbox service and a real local database, comparing
 * what each side holds after pulls, saves and replays of queued writes. Tests change or read the
 * service's side through its menu JSON and the device's side through the local tables. Rows made
 * on the device carry temporary ids beginning "catalog_category_" or "catalog_item_", and a pull
 * leaves these alone. A save that gets no answer is queued and later replayed under the service's
 * id, while a refused save throws and is undone.
 */
#include "catalogue_test_ids.h"
#include "core/api/api_client.h"
#include "core/database/local_database.h"
#include "features/catalogue/data/catalog_local_rows.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Has the form of a service id rather than a temporary one, so a pull that doesn't list it must
// remove its row.
const QString goneId = QStringLiteral("0d1e2f3a-4b5c-4d6e-8f70-8192a3b4c5d6");
using test::startersId;

// The catalogue repository against the sandbox, signed in as an admin.
class CatalogueRepositoryTest : public ::testing::Test {
protected:
    // Database and repository come from the same signed-in session, so rows the repository writes
    // can be read through `database`, and the other way round.
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000002"));
        database = f.database();
        repository = f.session.container.read(catalogueRepositoryProvider);
    }

    // A reference to the service's live data for its first tenant: a change made here is in the
    // answer to the next pull.
    Json& menu() { return f.session.sandbox.service().store().tenants().front().menu; }

    // Sorted, so results don't depend on row order. Duplicates stay in the list, which lets tests
    // check that an id occurs exactly once.
    QStringList localIds(bool items) const
    {
        QStringList ids;
        if (items) {
            for (const LocalCatalogItem& row : test::runTask(database->localCatalogItems().select().get())) {
                ids.append(row.id);
            }
        } else {
            for (const LocalCatalogCategory& row :
                test::runTask(database->localCatalogCategories().select().get())) {
                ids.append(row.id);
            }
        }
        ids.sort();
        return ids;
    }

    std::optional<LocalCatalogCategory> localCategory(const QString& id) const
    {
        return test::runTask(database->localCatalogCategories()
                                 .select()
                                 .where(LocalCatalogCategories::id.equals(id))
                                 .getSingle());
    }

    // Writes straight to the table, past the repository, so no request is sent and nothing is
    // queued.
    void storeLocally(const CatalogCategory& category) const
    {
        test::runTask(database->localCatalogCategories().upsert(categoryToLocal(category)));
    }

    void storeLocally(const CatalogItem& item) const
    {
        test::runTask(database->localCatalogItems().upsert(itemToLocal(item)));
    }

    // Declared first and so destroyed last: the pointers below are released while the fixture
    // still exists.
    test::SyncFixture f;
    std::shared_ptr<LocalDatabase> database;
    std::shared_ptr<CatalogueRepository> repository;
};

TEST_F(CatalogueRepositoryTest, APullReplacesServiceRowsAndKeepsTemporaryOnes)
{
    storeLocally(CatalogCategory { goneId, QStringLiteral("Old") });
    storeLocally(
        CatalogCategory { QStringLiteral("catalog_category_1768473000000000"), QStringLiteral("Made here") });
    CatalogItem gone = CatalogItem::fromJson(
        { { "id", goneId.toStdString() }, { "category_id", startersId.toStdString() } });
    storeLocally(gone);
    // The copy differs from `gone` in its id alone, so the id must be what decides which of the
    // two rows survives.
    CatalogItem temporary = gone;
    temporary.id = QStringLiteral("catalog_item_1768473000000000");
    storeLocally(temporary);

    test::runTask(repository->syncCatalogue());
    // One request for each list, categories first. The exact match also shows that the rows stored
    // above sent nothing.
    EXPECT_EQ(f.requests(),
        (QStringList { QStringLiteral("GET /catalog/categories"), QStringLiteral("GET /catalog/items") }));
    const QStringList categories = localIds(false);
    const QStringList items = localIds(true);
    // The extra one is the temporary row, which the service doesn't know.
    EXPECT_EQ(categories.size(), qsizetype(menu()["categories"].size()) + 1);
    EXPECT_EQ(items.size(), qsizetype(menu()["items"].size()) + 1);
    EXPECT_FALSE(categories.contains(goneId));
    EXPECT_FALSE(items.contains(goneId));
    EXPECT_TRUE(categories.contains(QStringLiteral("catalog_category_1768473000000000")));
    EXPECT_TRUE(items.contains(temporary.id));
}

TEST_F(CatalogueRepositoryTest, APullWithoutBothListsChangesNothing)
{
    storeLocally(CatalogCategory { goneId, QStringLiteral("Old") });
    storeLocally(
        CatalogItem::fromJson({ { "id", goneId.toStdString() }, { "category_id", goneId.toStdString() } }));
    const QString items = QStringLiteral("/api/v1/catalog/items");
    // Only the answer for items is spoiled; categories still arrive. The old category must survive
    // all the same, so nothing may be written until both lists are in hand. The pull doesn't throw
    // in any of these cases.
    const struct {
        const char* what;
        sandbox::ResponseOverride answer;
    } cases[] = {
        { "no connection for the items", sandbox::ResponseOverride::closeConnection() },
        { "items answer without data", sandbox::ResponseOverride::answer(sandbox::successReply(nullptr)) },
        { "items answer that is no list",
            sandbox::ResponseOverride::answer(sandbox::successReply(Json { { "count", 3 } })) },
    };
    for (const auto& c : cases) {
        f.session.sandbox.service().setOverride(items, c.answer);
        EXPECT_NO_THROW(test::runTask(repository->syncCatalogue())) << c.what;
        EXPECT_EQ(localIds(false), QStringList { goneId }) << c.what;
        EXPECT_EQ(localIds(true), QStringList { goneId }) << c.what;
    }
    // A list wrapped in an object's "data" is a list.
    f.session.sandbox.service().setOverride(
        items, sandbox::ResponseOverride::answer(sandbox::successReply(Json { { "data", Json::array() } })));
    test::runTask(repository->syncCatalogue());
    // An empty list is a valid answer, unlike a missing one, so it clears the table.
    EXPECT_TRUE(localIds(true).isEmpty());
    EXPECT_FALSE(localIds(false).contains(goneId));
}

TEST_F(CatalogueRepositoryTest, AnUnknownPriceIsStoredAndReadBackUnknown)
{
    // Two kinds of unreadable price, null on the item and text on its portion, are put into the
    // service's data before the pull. Both must pass through the local row as "no price" and not
    // turn into 0.
    Json& item = menu()["items"][0];
    item["price"] = nullptr;
    item["portions"] = Json::array({ { { "id", "p" }, { "name", "Half" }, { "price", "abc" } } });
    const QString id = QString::fromStdString(item["id"].get<std::string>());

    test::runTask(repository->syncCatalogue());
    const std::optional<LocalCatalogItem> row = test::runTask(
        database->localCatalogItems().select().where(LocalCatalogItems::id.equals(id)).getSingle());
    ASSERT_TRUE(row.has_value());
    const CatalogItem stored = itemFromLocal(*row);
    EXPECT_EQ(stored.price, std::nullopt);
    // The portion itself is kept and only its price is unknown. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(stored.portions.size(), 1);
    EXPECT_EQ(stored.portions[0].id, u"p");
    EXPECT_EQ(stored.portions[0].price, std::nullopt);
}

TEST_F(CatalogueRepositoryTest, AnOfflineCategoryIsQueuedAndBecomesTheServicesRecordOnReplay)
{
    // The service goes down before any pull, so the local tables are still empty. The sort order
    // of 0 and the single id checked later depend on that.
    f.takeServiceDown();
    CategoryDraft draft { std::nullopt, QStringLiteral("Chaat"), std::nullopt,
        QStringLiteral("https://img.test/c.png"), true };
    const CatalogCategory saved = test::runTask(repository->saveCategory(draft));
    EXPECT_TRUE(saved.id.startsWith(QStringLiteral("catalog_category_")));
    EXPECT_EQ(saved.sortOrder, 0); // the first on an empty device

    const std::vector<QueuedApiAction> queued = f.queuedWrites();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].method, u"POST");
    EXPECT_EQ(queued[0].path, u"/catalog/categories");
    // Fields without a value are sent as explicit nulls, and the sort order chosen on the device
    // goes along with them.
    EXPECT_EQ(json::parse(queued[0].bodyJson.toUtf8()),
        (Json { { "name", "Chaat" }, { "description", nullptr }, { "image_url", "https://img.test/c.png" },
            { "is_active", true }, { "sort_order", 0 } }));

    // An edit while the create waits goes into the queue too, and out under the service's id.
    draft.id = saved.id;
    draft.name = QStringLiteral("Chaat Corner");
    test::runTask(repository->saveCategory(draft));
    // The edit waits as a second write and is not merged into the create.
    EXPECT_EQ(f.queuedWrites().size(), 2u);

    f.bringServiceBack();
    test::runTask(f.queue()->replay(f.owner(), true)); // back online: failed writes first
    EXPECT_TRUE(f.queuedWrites().empty());
    const Json& categories = menu()["categories"];
    const Json& created = categories.back();
    // The second name on the service's record shows that both writes arrived in order: the edit,
    // queued under the temporary id, found the record the create had just made.
    EXPECT_EQ(json::readText(created, "name"), u"Chaat Corner");
    const QString serverId = json::readText(created, "id");
    // The local row changed its id; a second row beside the temporary one would make this list
    // longer.
    EXPECT_EQ(localIds(false), QStringList { serverId });
    EXPECT_EQ(localCategory(serverId)->name, u"Chaat Corner");

    // A pull now keeps one record.
    test::runTask(repository->syncCatalogue());
    EXPECT_EQ(localIds(false).count(serverId), 1);
    EXPECT_EQ(localIds(false).size(), qsizetype(categories.size()));
}

TEST_F(CatalogueRepositoryTest, ACreateWhoseAnswerWasLostReachesTheServiceOnce)
{
    const QString categories = QStringLiteral("/api/v1/catalog/categories");
    const std::size_t before = menu()["categories"].size();
    // The service carries out the POST but the device sees a failure, so it can't tell this from a
    // write that never arrived and has to queue it.
    f.session.sandbox.service().setOverride(categories, sandbox::ResponseOverride::loseAnswer(), "POST");
    const CatalogCategory saved = test::runTask(repository->saveCategory(
        { std::nullopt, QStringLiteral("Chaat"), std::nullopt, std::nullopt, true }));
    EXPECT_TRUE(saved.id.startsWith(QStringLiteral("catalog_category_")));
    EXPECT_EQ(menu()["categories"].size(), before + 1); // applied, though the answer never came
    ASSERT_EQ(f.queuedWrites().size(), 1u);

    // An override without settings brings back normal answers, so the replay gets through.
    f.session.sandbox.service().setOverride(categories, sandbox::ResponseOverride(), "POST");
    test::runTask(f.queue()->replay(f.owner(), true));
    EXPECT_TRUE(f.queuedWrites().empty());
    // The count is the same as before the replay, so sending the create again made no second
    // record.
    EXPECT_EQ(menu()["categories"].size(), before + 1);
    // The local row took the id of the one record the service made.
    EXPECT_EQ(localIds(false), QStringList { json::readText(menu()["categories"].back(), "id") });
}

TEST_F(CatalogueRepositoryTest, ARefusedSaveRestoresThePreviousRow)
{
    // The pull provides the earlier row that the failed save must bring back.
    test::runTask(repository->syncCatalogue());
    const std::optional<LocalCatalogCategory> before = localCategory(startersId);
    ASSERT_TRUE(before);
    // A 422 is an answer, not a lost connection: the save throws, and nothing is queued, since
    // repeating it would be refused again.
    f.session.sandbox.service().setOverride(QStringLiteral("/api/v1/catalog/categories/") + startersId,
        sandbox::ResponseOverride::answer(sandbox::failureReply(422, 201, QStringLiteral("Name taken."))));
    const CategoryDraft edit { startersId, QStringLiteral("Renamed"), QStringLiteral("New text"),
        std::nullopt, false };
    EXPECT_THROW(test::runTask(repository->saveCategory(edit)), AppApiException);
    const std::optional<LocalCatalogCategory> after = localCategory(startersId);
    ASSERT_TRUE(after);
    // The edit carries a new name, a new description and a false flag, so these three checks would
    // show a restore that brought back only part of the row.
    EXPECT_EQ(after->name, before->name);
    EXPECT_EQ(after->description, before->description);
    EXPECT_EQ(after->isActive, before->isActive);
    EXPECT_TRUE(f.queuedWrites().empty());

    // A refused new item leaves no row behind.
    ItemDraft item { .categoryId = startersId, .name = QStringLiteral(" "), .price = 10 };
    EXPECT_THROW(test::runTask(repository->saveItem(item)), AppApiException);
    // The device held the service's full list after the pull, so equal counts mean the refused
    // item was added on neither side.
    EXPECT_EQ(localIds(true).size(), qsizetype(menu()["items"].size()));
}

TEST_F(CatalogueRepositoryTest, AnItemSavedOnlineTakesTheServicesIdKitchenAndPortions)
{
    test::runTask(repository->syncCatalogue());
    const ItemDraft draft { .categoryId = startersId,
        .name = QStringLiteral("Pani Puri"),
        .price = 60,
        .foodType = FoodType::veg,
        .ingredients = { QStringLiteral(" puri"), QStringLiteral("Puri") } };
    const CatalogItem saved = test::runTask(repository->saveItem(draft));
    EXPECT_FALSE(saved.id.startsWith(QStringLiteral("catalog_item_")));
    EXPECT_EQ(saved.kitchenName, QStringLiteral("Main Kitchen"));
    // The draft named no portion, yet the saved item has one, "Full", at the item's own price of
    // 60.
    ASSERT_EQ(saved.portions.size(), 1);
    EXPECT_EQ(saved.portions[0].name, u"Full");
    EXPECT_EQ(saved.portions[0].price, 60);
    // The newest item in the service's data, used to compare what was sent with what the device
    // made of it.
    const Json& sent = menu()["items"].back();
    EXPECT_EQ(sent["ingredients"], Json::array({ " puri", "Puri" })); // as given
    // Reading trims the texts and drops repeats regardless of case: " puri" becomes "puri", and
    // "Puri" then counts as the same ingredient.
    EXPECT_EQ(saved.ingredients, QStringList { QStringLiteral("puri") });
    EXPECT_EQ(saved.sortOrder, json::readInt(sent, "sort_order"));
    EXPECT_EQ(localIds(true).count(saved.id), 1);
    // Joining the ids lets one search find a temporary id in any row.
    EXPECT_FALSE(localIds(true).join(u',').contains(QStringLiteral("catalog_item_")));
}

TEST_F(CatalogueRepositoryTest, SectionsFollowWritesToEitherTable)
{
    // Declared before the subscription and so destroyed after it, because the callback writes to
    // this list by reference.
    std::vector<QList<CatalogSection>> seen;
    const StreamSubscription subscription = repository->watchSections().listen(
        [&seen](const QList<CatalogSection>& sections) { seen.push_back(sections); }, {});
    // The first result comes without any write and is empty, as nothing has been pulled.
    f.settle([&] { return seen.size() == 1; });
    EXPECT_TRUE(seen.back().isEmpty());

    storeLocally(CatalogCategory { QStringLiteral("b"), QStringLiteral("beta"), {}, {}, {}, true, 1 });
    storeLocally(CatalogCategory { QStringLiteral("a"), QStringLiteral("Zeta"), {}, {}, {}, false, 1 });
    // Waits for the content, not for a number of results, so it doesn't matter whether the two
    // writes are reported together or one by one.
    f.settle([&] { return !seen.back().isEmpty() && seen.back().size() == 2; });
    // Same sort order: by name in character order, capitals first.
    EXPECT_EQ(seen.back()[0].category.id, u"a");

    const std::size_t before = seen.size();
    // The first item belongs to "beta", which is second in the list; the other names a category
    // that doesn't exist and must appear in no section.
    storeLocally(CatalogItem::fromJson({ { "id", "i" }, { "category_id", "b" }, { "name", "Idli" } }));
    storeLocally(CatalogItem::fromJson({ { "id", "x" }, { "category_id", "nowhere" } }));
    // Asking for a newer result than `before` makes sure the one examined follows the item writes.
    f.settle([&] { return seen.size() > before && seen.back()[1].items.size() == 1; });
    EXPECT_EQ(seen.back()[1].items[0].name, u"Idli");
    EXPECT_TRUE(seen.back()[0].items.isEmpty());
}

} // namespace
} // namespace dovrenta
