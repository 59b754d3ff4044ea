/*
 * Checks how kitchens and categories are read from JSON, then how the settings repository saves
 * them to the sandbox and loads them back. The model tests feed in odd values and look at the
 * defaults. The repository tests save, compare the logged request with the exact path or body
 * expected, and call load() again, so that the result comes from the service and not from the
 * value just sent. The last ones cover a lost answer and a list that cannot be read.
 */
#include "catalogue_test_ids.h"
#include "core/api/api_client.h"
#include "features/catalogue/data/catalogue_settings_repository.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace dovrenta {
namespace {

using test::startersId;
const QString mainKitchenId = QStringLiteral("8c2e9991-de52-46b2-b1a8-e75248572edd");

TEST(CatalogueSettingsModelsTest, KitchensReadTheirDefaults)
{
    // A number in quotes counts as a number, so "3" gives 3. A word, a missing key, null, or a
    // value that is no object at all gives 1. Zero and 15 pass through unchanged: reading applies
    // no limits.
    const struct {
        const char* json;
        qint64 copies;
    } copies[] = { { R"({"print_copies":"3"})", 3 }, { R"({"print_copies":"three"})", 1 }, { "{}", 1 },
        { R"({"print_copies":null})", 1 }, { R"({"print_copies":15})", 15 }, { R"({"print_copies":0})", 0 },
        { "[1]", 1 } };
    for (const auto& c : copies) {
        EXPECT_EQ(ManagedKitchen::fromJson(*json::parse(c.json)).printCopies, c.copies) << c.json;
    }
    const ManagedKitchen bare = ManagedKitchen::fromJson(*json::parse(R"({"name":"Bar","is_active":0})"));
    // No label was given, so the name takes its place.
    EXPECT_EQ(bare.label, u"Bar");
    EXPECT_TRUE(bare.isActive); // only the literal false switches it off
    EXPECT_TRUE(bare.isAcceptingOrders);
    EXPECT_TRUE(bare.useDefaultPrinter);
    EXPECT_FALSE(bare.isDefault);
    EXPECT_FALSE(bare.autoPrintKot);

    // The subcategory list holds a plain 7 next to a proper object. It still becomes an entry,
    // with an empty id, so one odd element does not fail the whole category.
    const ManagedCatalogCategory category = ManagedCatalogCategory::fromJson(
        *json::parse(R"({"id":"c","kitchen_id":"gone","subcategories":[{"id":"s","kitchen_id":null},7]})"));
    // The id is kept even though no kitchen list is at hand to confirm it; null, by contrast,
    // reads as no kitchen.
    EXPECT_EQ(category.kitchenId, QStringLiteral("gone"));
    ASSERT_EQ(category.subcategories.size(), 2);
    EXPECT_EQ(category.subcategories[0].kitchenId, std::nullopt);
    EXPECT_EQ(category.subcategories[1].id, QString());
    // An object where the list belongs is an error, not an empty list; otherwise a malformed
    // answer would look like a category without subcategories.
    EXPECT_THROW(
        ManagedCatalogCategory::fromJson(*json::parse(R"({"subcategories":{}})")), std::invalid_argument);
}

// Signs in once per test and takes the repository from that session's container, so its requests
// land in the log that lastBody() and f.requests() read.
class CatalogueSettingsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.signIn(QStringLiteral("9847000002"));
        repository = f.session.container.read(catalogueSettingsRepositoryProvider);
    }

    CatalogueSettingsData load() { return test::runTask(repository->load()); }

    // The body of the last request, as sent.
    std::string lastBody()
    {
        const auto& entries = f.session.sandbox.service().requestLog().entries();
        return entries.isEmpty() ? std::string() : entries.back().body.toStdString();
    }

    // The pointer leads into data, or is null when the id is absent. Keep the data in a variable
    // if the pointer is used beyond the statement; with a temporary from load() it is valid only
    // until that statement ends.
    const ManagedCatalogCategory* category(const CatalogueSettingsData& data, const QString& id)
    {
        for (const ManagedCatalogCategory& category : data.categories) {
            if (category.id == id) {
                return &category;
            }
        }
        return nullptr;
    }

    test::SyncFixture f;
    std::shared_ptr<CatalogueSettingsRepository> repository;
};

TEST_F(CatalogueSettingsRepositoryTest, RoutingIsSavedAndReadBack)
{
    const CatalogueSettingsData before = load();
    EXPECT_TRUE(f.requests().contains(QStringLiteral("GET /catalog/categories")));
    EXPECT_TRUE(f.requests().contains(QStringLiteral("GET /kitchens")));
    // Inactive categories have to be asked for as well, or one that was switched off would vanish
    // from the settings and could not be switched on again.
    for (const sandbox::SandboxRequest& request : f.session.sandbox.service().requestLog().entries()) {
        if (request.path.endsWith(QStringLiteral("/catalog/categories"))) {
            EXPECT_EQ(request.query.queryItemValue(QStringLiteral("active_only")), u"false");
        }
    }
    ASSERT_FALSE(before.kitchens.isEmpty());
    ASSERT_TRUE(category(before, startersId));

    // An id the device does not know goes back as it came.
    test::runTask(
        repository->saveCategory(startersId, QStringLiteral(" Starters "), QStringLiteral("gone"), true));
    // The whole body is compared as text, so this pins the order of the keys too. The blanks
    // around the name show that the repository does not trim.
    EXPECT_EQ(lastBody(), R"({"name":" Starters ","kitchen_id":"gone","is_active":true})");
    EXPECT_EQ(category(load(), startersId)->kitchenId, QStringLiteral("gone"));

    // Without an id the subcategory is created under its category; with one, as further down, the
    // existing record is patched.
    test::runTask(
        repository->saveSubcategory(startersId, std::nullopt, QStringLiteral("Soups"), mainKitchenId, true));
    const CatalogueSettingsData withSoups = load();
    const ManagedCatalogCategory* starters = category(withSoups, startersId);
    ASSERT_TRUE(starters);
    ASSERT_EQ(starters->subcategories.size(), 1);
    // Copied, since its id and name are needed for the next save.
    const ManagedCatalogSubcategory soups = starters->subcategories[0];
    EXPECT_EQ(soups.kitchenId, mainKitchenId);

    // No kitchen is sent as an explicit null, not left out of the body, and that is what clears
    // the one set before.
    test::runTask(repository->saveSubcategory(startersId, soups.id, soups.name, std::nullopt, false));
    EXPECT_EQ(f.requests().back(), QStringLiteral("PATCH /catalog/subcategories/") + soups.id);
    EXPECT_EQ(lastBody(), R"({"name":"Soups","kitchen_id":null,"is_active":false})");
    const ManagedCatalogSubcategory inherited = category(load(), startersId)->subcategories[0];
    EXPECT_EQ(inherited.kitchenId, std::nullopt);
    EXPECT_FALSE(inherited.isActive);
}

TEST_F(CatalogueSettingsRepositoryTest, KitchensAreCreatedAndChanged)
{
    const Json body { { "name", "Tandoor" }, { "label", "Tandoor" }, { "is_default", false },
        { "is_active", true }, { "is_accepting_orders", false }, { "use_default_printer", true },
        { "auto_print_kot", true }, { "print_copies", 3 } };
    test::runTask(repository->saveKitchen(body, std::nullopt));
    const QList<ManagedKitchen> kitchens = load().kitchens;
    ASSERT_FALSE(kitchens.isEmpty());
    // The new kitchen is expected last in the list; its id, given by the service, is needed for
    // the change that follows.
    ManagedKitchen tandoor = kitchens.back();
    EXPECT_EQ(tandoor.name, u"Tandoor");
    EXPECT_FALSE(tandoor.isAcceptingOrders);
    EXPECT_TRUE(tandoor.autoPrintKot);
    EXPECT_EQ(tandoor.printCopies, 3);

    Json changed = body;
    changed["print_copies"] = 10;
    test::runTask(repository->saveKitchen(changed, tandoor.id));
    EXPECT_EQ(f.requests().back(), QStringLiteral("PATCH /kitchens/") + tandoor.id);
    EXPECT_EQ(load().kitchens.back().printCopies, 10);

    // An unknown id must raise an error and not quietly create a kitchen.
    EXPECT_THROW(test::runTask(repository->saveKitchen(body, QStringLiteral("missing"))), AppApiException);
}

// A kitchen, a category or a subcategory whose connection closes after the
// service made it, before the answer came: the transport sends it again under
// its own key, and the service makes it once.
TEST_F(CatalogueSettingsRepositoryTest, ARecordSentAgainAfterItsConnectionClosedIsMadeOnce)
{
    // Generic because kitchens, categories and subcategories are different types that share only a
    // name to count by.
    const auto named = [](const auto& records, const char* name) {
        return std::count_if(records.cbegin(), records.cend(),
            [name](const auto& record) { return record.name == QString::fromUtf8(name); });
    };
    const Json kitchen { { "name", "Grill" }, { "label", "Grill" }, { "is_default", false },
        { "is_active", true }, { "is_accepting_orders", true }, { "use_default_printer", true },
        { "auto_print_kot", false }, { "print_copies", 1 } };
    const auto count = [](qsizetype made) { return u"made %1"_qs.arg(made); };
    // Each entry gives a label, the method and path to watch, the save to run, and a count taken
    // from a fresh load(). A save that was carried out twice would therefore report "made 2".
    const std::vector<test::SandboxFixture::Write> records {
        { "a kitchen", "POST", [] { return u"/kitchens"_qs; },
            [&] { test::runTask(repository->saveKitchen(kitchen, std::nullopt)); },
            [&] { return count(named(load().kitchens, "Grill")); } },
        { "a category", "POST", [] { return u"/catalog/categories"_qs; },
            [&] { test::runTask(repository->saveCategory(std::nullopt, u"Salads"_qs, std::nullopt, true)); },
            [&] { return count(named(load().categories, "Salads")); } },
        { "a subcategory", "POST",
            []() -> QString { return u"/catalog/categories/"_qs + startersId + u"/subcategories"; },
            [&] {
                test::runTask(repository->saveSubcategory(
                    startersId, std::nullopt, u"Clear soups"_qs, std::nullopt, true));
            },
            [&] { return count(named(category(load(), startersId)->subcategories, "Clear soups")); } },
    };
    EXPECT_EQ(f.session.sandbox.sendLosingTheAnswerOnce(records),
        (QStringList { u"a kitchen: sent again under its key, made 1"_qs,
            u"a category: sent again under its key, made 1"_qs,
            u"a subcategory: sent again under its key, made 1"_qs }));
}

TEST_F(CatalogueSettingsRepositoryTest, AnUnreadableListFailsTheLoad)
{
    // Only the kitchens answer is replaced, with an object where a list belongs; the categories
    // still arrive as usual. One unreadable half must fail the whole load, so that the settings
    // never show an empty kitchen list as if it were real.
    f.session.sandbox.service().setOverride(QStringLiteral("/api/v1/kitchens"),
        sandbox::ResponseOverride::answer(sandbox::successReply(Json { { "a", 1 } })));
    EXPECT_THROW(load(), AppApiException);
}

} // namespace
} // namespace dovrenta
