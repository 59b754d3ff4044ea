/*
 * Checks the state behind the item form without widgets: how price, portions, ingredients and
 * category depend on one another, what validation reports, and what the finished draft holds.
 * newForm() gives the tests of a new item a prepared form, and prices() and defaults() read its
 * portions as plain lists. An edited item is instead filled once from the stored record. The last
 * test takes a draft beyond the form, through an offline save, the queue and a replay, to the row
 * left in the local database.
 */
#include "catalogue_test_ids.h"
#include "core/database/local_database.h"
#include "features/catalogue/data/catalog_local_rows.h"
#include "features/catalogue/presentation/item_form_state.h"
#include "run_task.h"
#include "sync_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace dovrenta {
namespace {

using test::startersId;

// A new item's form with one category to choose from.
ItemFormState newForm()
{
    // No item id makes it a new item. prepare() then chooses the given category and adds the first
    // portion, "Full" at 0, so without it validation would stop at the missing category.
    ItemFormState form(std::nullopt, std::nullopt);
    form.prepare({ startersId });
    return form;
}

QStringList prices(const ItemFormState& form)
{
    QStringList result;
    for (const PortionDraft& draft : form.portions().drafts()) {
        result.append(draft.price);
    }
    return result;
}

QList<bool> defaults(const ItemFormState& form)
{
    QList<bool> result;
    for (const PortionDraft& draft : form.portions().drafts()) {
        result.append(draft.isDefault);
    }
    return result;
}

TEST(ItemFormStateTest, BasePriceAndDefaultPortionFollowEachOther)
{
    ItemFormState form = newForm();
    ASSERT_EQ(form.portions().drafts().size(), 1);
    EXPECT_EQ(form.portions().drafts()[0].name, u"Full");
    EXPECT_EQ(prices(form), QStringList { QStringLiteral("0") });

    form.setBasePrice(QStringLiteral("120"));
    EXPECT_EQ(prices(form), QStringList { QStringLiteral("120.00") });
    EXPECT_EQ(form.basePrice(), u"120"); // the typed text stays as typed

    form.setBasePrice(QStringLiteral("12x")); // not an amount: the portions keep theirs
    EXPECT_EQ(prices(form), QStringList { QStringLiteral("120.00") });

    // The order inside addPortion() shows here: the new draft takes the base text 12x first, and
    // only then is the base price set again from the default portion, which still holds 120.00.
    form.addPortion(); // "Half" at the base price as typed, not the default
    EXPECT_EQ(form.portions().drafts()[1].name, u"Half");
    EXPECT_EQ(form.portions().drafts()[1].price, u"12x");
    EXPECT_EQ(form.basePrice(), u"120.00"); // copied back from the default portion

    form.setPortionPrice(1, QStringLiteral("70"));
    EXPECT_EQ(form.basePrice(), u"120.00"); // not the default portion
    form.setPortionPrice(0, QStringLiteral("99.5"));
    EXPECT_EQ(form.basePrice(), u"99.50");

    // draft() turns the texts into numbers, gives new portions distinct ids, and numbers them by
    // position, so the second has sort order 1.
    const ItemDraft draft = form.draft();
    EXPECT_EQ(draft.price, 99.5);
    ASSERT_EQ(draft.portions.size(), 2);
    EXPECT_TRUE(draft.portions[0].id.startsWith(QStringLiteral("portion_")));
    EXPECT_NE(draft.portions[0].id, draft.portions[1].id);
    EXPECT_EQ(draft.portions[1].price, 70);
    EXPECT_EQ(draft.portions[1].sortOrder, 1);
}

TEST(ItemFormStateTest, ValidationReportsTheFirstFaultInOrder)
{
    // The edits start from a valid form. The first case replaces it whole, so the name and price
    // set earlier are lost too, yet the missing category is what gets reported. Prices of 0.001
    // and 0.004 round to zero paise and count as missing. The upper bound is 10000000000, so one
    // paisa more is refused.
    const struct {
        const char* name;
        std::function<void(ItemFormState&)> edit;
        std::optional<ItemFormProblem> problem;
    } cases[] = {
        { "no category", [](ItemFormState& form) { form = ItemFormState(std::nullopt, std::nullopt); },
            ItemFormProblem::noCategory },
        { "blank name", [](ItemFormState& form) { form.name = QStringLiteral("  "); },
            ItemFormProblem::noName },
        { "blank price", [](ItemFormState& form) { form.setBasePrice({}); }, ItemFormProblem::invalidPrice },
        { "zero price", [](ItemFormState& form) { form.setBasePrice(QStringLiteral("0")); },
            ItemFormProblem::invalidPrice },
        { "negative price", [](ItemFormState& form) { form.setBasePrice(QStringLiteral("-5")); },
            ItemFormProblem::invalidPrice },
        { "price text", [](ItemFormState& form) { form.setBasePrice(QStringLiteral("abc")); },
            ItemFormProblem::invalidPrice },
        { "price below half a paisa", [](ItemFormState& form) { form.setBasePrice(QStringLiteral("0.001")); },
            ItemFormProblem::invalidPrice },
        { "price beyond the POS's bound",
            [](ItemFormState& form) { form.setBasePrice(QStringLiteral("10000000000.01")); },
            ItemFormProblem::invalidPrice },
        { "portion price beyond the POS's bound",
            [](ItemFormState& form) { form.setPortionPrice(0, QStringLiteral("10000000001")); },
            ItemFormProblem::portionWithoutPrice },
        { "portion price below half a paisa",
            [](ItemFormState& form) { form.setPortionPrice(0, QStringLiteral("0.004")); },
            ItemFormProblem::portionWithoutPrice },
        { "portion without name", [](ItemFormState& form) { form.setPortionName(0, QStringLiteral(" ")); },
            ItemFormProblem::portionWithoutName },
        { "invalid price before a later blank name",
            [](ItemFormState& form) {
                // Portions are checked one after the other, each in full, so the zero price in the
                // first is reported before the blank name in the second. The zero isn't copied to
                // the base price although this is the default portion; otherwise invalidPrice
                // would come first.
                form.addPortion();
                form.setPortionPrice(0, QStringLiteral("0"));
                form.setPortionName(1, {});
            },
            ItemFormProblem::portionWithoutPrice },
        { "every portion off", [](ItemFormState& form) { form.setPortionActive(0, false); },
            ItemFormProblem::noActivePortion },
        { "valid", [](ItemFormState&) {}, std::nullopt },
    };
    for (const auto& c : cases) {
        ItemFormState form = newForm();
        form.name = QStringLiteral("Paneer Tikka");
        form.setBasePrice(QStringLiteral("120"));
        c.edit(form);
        EXPECT_EQ(form.validate(), c.problem) << c.name;
    }
}

TEST(ItemFormStateTest, AnUnknownPriceIsLeftBlankAndMustBeEntered)
{
    // 1e17 is above the accepted bound and 0.004 rounds to zero, so neither can be shown as an
    // amount. Both fields stay blank instead of offering a price nobody entered.
    const CatalogItem item = CatalogItem::fromJson(
        { { "id", "i1" }, { "category_id", startersId.toStdString() }, { "name", "Thali" }, { "price", 1e17 },
            { "portions", Json::array({ { { "id", "p" }, { "name", "Full" }, { "price", 0.004 } } }) } });
    ItemFormState form(item.id, std::nullopt);
    form.fill(item);
    EXPECT_EQ(form.basePrice(), QString());
    EXPECT_EQ(prices(form), QStringList { QString() });
    EXPECT_EQ(form.validate(), ItemFormProblem::invalidPrice);
    form.setBasePrice(QStringLiteral("150"));
    EXPECT_EQ(prices(form), QStringList { QStringLiteral("150.00") });
    EXPECT_EQ(form.validate(), std::nullopt);
}

TEST(ItemFormStateTest, OneActiveDefaultIsKept)
{
    ItemFormState form = newForm();
    form.addPortion();
    form.addPortion();
    EXPECT_EQ(defaults(form), (QList<bool> { true, false, false }));

    form.setPortionActive(1, false);
    form.removePortion(0); // the default passes to the first remaining draft, though it is off
    EXPECT_EQ(defaults(form), (QList<bool> { true, false }));
    // The two drafts left are an inactive one, marked default, and an active one. Removal alone
    // left them so; it takes an edit, here a rename, to run the rule that moves the default to an
    // active portion.
    form.setPortionName(1, QStringLiteral("Quarter")); // the next edit moves it to an active one
    EXPECT_EQ(defaults(form), (QList<bool> { false, true }));

    // With both drafts off there is no default at all, and the first one switched on again takes
    // it.
    form.setPortionActive(1, false);
    EXPECT_EQ(defaults(form), (QList<bool> { false, false }));
    form.setPortionActive(0, true);
    EXPECT_EQ(defaults(form), (QList<bool> { true, false }));

    form.setDefaultPortion(5); // outside the list: nothing
    EXPECT_EQ(defaults(form), (QList<bool> { true, false }));
}

TEST(ItemFormStateTest, SuggestedPortionNames)
{
    // The suggestion is the first of Full, Half and Quarter not yet used, ignoring case and outer
    // spaces. With all three taken it counts on from the number of drafts: three drafts give
    // "Portion 4".
    const struct {
        QStringList names;
        QString suggested;
    } cases[] = {
        { { QStringLiteral("Full"), QStringLiteral(" half ") }, QStringLiteral("Quarter") },
        { { QStringLiteral("quarter"), QStringLiteral("FULL"), QStringLiteral("Half") },
            QStringLiteral("Portion 4") },
        { { QStringLiteral("Large"), QStringLiteral("Small") }, QStringLiteral("Full") },
        { {}, QStringLiteral("Full") },
    };
    for (const auto& c : cases) {
        PortionDrafts drafts;
        for (const QString& name : c.names) {
            drafts.append(name, QStringLiteral("1"));
        }
        EXPECT_EQ(drafts.suggestedName(), c.suggested) << c.names.join(u',').toStdString();
    }
}

TEST(ItemFormStateTest, PriceTextsAreCutAndAmountsWrittenInPaise)
{
    // Cutting works on the text as typed: it keeps the start that can be a price with at most two
    // decimals and doesn't round, so 12.345 gives 12.34. The Arabic digit gives an empty text,
    // although Unicode counts it as a digit.
    const struct {
        const char* typed;
        const char* kept;
    } cuts[] = { { "12.345", "12.34" }, { "a12", "" }, { "1.2.3", "1.2" }, { "120", "120" }, { "٣", "" },
        { ".5", ".5" } };
    for (const auto& c : cuts) {
        EXPECT_EQ(cutPriceText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
    }
    // Amounts are rounded, unlike cut texts: 19.999 gives 20.00. Zero, text that isn't a number
    // and values above 10000000000 have no amount.
    const struct {
        const char* text;
        std::optional<QString> amount;
    } amounts[] = { { "120", QStringLiteral("120.00") }, { "0.1", QStringLiteral("0.10") },
        { "19.999", QStringLiteral("20.00") }, { "0", std::nullopt }, { "1e300", std::nullopt },
        { "10000000000", QStringLiteral("10000000000.00") }, { "10000000000.01", std::nullopt },
        { "x", std::nullopt } };
    for (const auto& c : amounts) {
        EXPECT_EQ(amountText(QString::fromUtf8(c.text)), c.amount) << c.text;
    }
}

TEST(ItemFormStateTest, IngredientsAreTaggedOnceRegardlessOfCase)
{
    ItemFormState form = newForm();
    EXPECT_EQ(form.ingredientTextChanged(QStringLiteral("Rice")), u"Rice"); // no comma: stays in the field
    // A comma is what turns text into tags. The whole text is then used up, including Ghee after
    // the last comma, and what returns is the text to leave in the field. Blank parts and repeats
    // in other case are dropped, so five parts give three tags.
    EXPECT_EQ(form.ingredientTextChanged(QStringLiteral("Rice, rice ,,Dal,Ghee")), QString());
    EXPECT_EQ(form.ingredients(),
        (QStringList { QStringLiteral("Rice"), QStringLiteral("Dal"), QStringLiteral("Ghee") }));
    EXPECT_FALSE(form.addIngredients({ QStringLiteral("  ") }));
    EXPECT_FALSE(form.addIngredients({ QStringLiteral("DAL") }));
    EXPECT_TRUE(form.addIngredients({ QStringLiteral(" Salt ") }));
    form.removeIngredient(QStringLiteral("dal")); // exact text only
    EXPECT_EQ(form.ingredients().size(), 4);
    form.removeIngredient(QStringLiteral("Dal"));
    EXPECT_EQ(form.ingredients(),
        (QStringList { QStringLiteral("Rice"), QStringLiteral("Ghee"), QStringLiteral("Salt") }));
}

TEST(ItemFormStateTest, EditingFillsOnceFromTheStoredItem)
{
    ItemFormState form(QStringLiteral("item-1"), startersId);
    EXPECT_FALSE(form.categoryId()); // an edit takes the item's category
    form.prepare({ startersId });
    EXPECT_TRUE(form.portions().isEmpty()); // no "Full" draft before the item arrives

    CatalogItem item;
    item.id = QStringLiteral("item-1");
    item.categoryId = QStringLiteral("cat-2");
    item.subcategoryId = QStringLiteral("sub-1");
    item.name = QStringLiteral("Dosa");
    item.price = 80;
    item.portions = { { QStringLiteral("p-1"), QStringLiteral("Full"), 80, true, true, 0 } };
    form.fill(item);
    item.name = QStringLiteral("Later");
    // A second fill is ignored, so a record that arrives later can't overwrite what the user has
    // changed by then.
    form.fill(item);
    EXPECT_EQ(form.name, u"Dosa");
    EXPECT_EQ(form.basePrice(), u"80.00");
    form.selectCategory(startersId);
    EXPECT_FALSE(form.subcategoryId());

    // Existing ids pass through unchanged, whereas a new portion gets a generated one. An empty
    // description becomes no value, not an empty text.
    const ItemDraft draft = form.draft();
    EXPECT_EQ(draft.id, QStringLiteral("item-1"));
    ASSERT_EQ(draft.portions.size(), 1);
    EXPECT_EQ(draft.portions[0].id, u"p-1");
    EXPECT_EQ(draft.description, std::nullopt);
}

TEST(ItemFormStateTest, AnOfflineSaveIsQueuedAndTakesTheServicesIdOnReplay)
{
    test::SyncFixture f;
    f.signIn(QStringLiteral("9847000002"));
    const auto repository = f.session.container.read(catalogueRepositoryProvider);
    // The service goes down after sign-in and before the save, so the save has to succeed from the
    // device alone, with a temporary id.
    f.takeServiceDown();

    ItemFormState form = newForm();
    form.name = QStringLiteral("Paneer Tikka");
    form.setBasePrice(QStringLiteral("120"));
    ASSERT_EQ(form.validate(), std::nullopt);
    const CatalogItem saved = test::runTask(repository->saveItem(form.draft()));
    EXPECT_TRUE(saved.id.startsWith(QStringLiteral("catalog_item_")));

    const std::vector<QueuedApiAction> queued = f.queuedWrites();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].method, u"POST");
    EXPECT_EQ(queued[0].path, u"/catalog/items");
    const Json body = json::parse(queued[0].bodyJson.toUtf8()).value_or(Json());
    // The portion's id is generated, so it is taken from the body, checked by its prefix and put
    // into the expected value, which can then be compared as a whole.
    const std::string portionId = body.at("portions").at(0).value("id", std::string());
    EXPECT_EQ(portionId.rfind("portion_", 0), 0u);
    const Json expected { { "category_id", startersId.toStdString() }, { "subcategory_id", nullptr },
        { "name", "Paneer Tikka" }, { "description", nullptr }, { "image_url", nullptr }, { "price", 120.0 },
        { "portions",
            Json::array({ Json { { "id", portionId }, { "name", "Full" }, { "price", 120.0 },
                { "is_default", true }, { "is_active", true }, { "sort_order", 0 } } }) },
        { "food_type", "veg" }, { "ingredients", Json::array() }, { "is_available", true },
        { "sort_order", 0 } };
    EXPECT_EQ(body.dump(), expected.dump()); // every key, in order

    f.bringServiceBack();
    // Replay sends the queued write and the service's id takes the place of the temporary one. One
    // row must remain: two would mean that the service's item was added beside the offline one.
    test::runTask(f.queue()->replay(f.owner(), true));
    EXPECT_TRUE(f.queuedWrites().empty());
    const auto rows = test::runTask(f.database()->localCatalogItems().select().get());
    ASSERT_EQ(rows.size(), decltype(rows.size())(1));
    EXPECT_FALSE(rows[0].id.startsWith(QStringLiteral("catalog_item_")));
    EXPECT_EQ(rows[0].name, u"Paneer Tikka");
}

} // namespace
} // namespace dovrenta
