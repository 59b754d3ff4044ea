/*
 * Drives the category and kitchen settings tabs, and the sheets they open, by clicks, and checks
 * both the widgets and the requests that reach the sandbox service. The fixture changes the sample
 * menu before a tab is built. Loading and saving are asynchronous, so a test opens a tab, waits
 * for its cards, clicks, waits for the sheet to close, and then reads the last body sent and the
 * refreshed cards. One test builds the kitchen editor alone to follow a printer choice kept on the
 * device, and a parameterised suite repeats the clipped text check in other languages.
 */
#include "catalogue_screens_fixture.h"
#include "features/catalogue/presentation/catalogue_item_form_screen.h"
#include "features/catalogue/presentation/catalogue_settings_tab.h"
#include "features/catalogue/presentation/kitchen_editor_sheet.h"
#include "features/catalogue/presentation/kitchen_settings_tab.h"
#include "features/catalogue/presentation/routing_form_sheet.h"
#include "features/printing/presentation/print_preference_sheet.h"
#include "layout_check.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/choice_tile.h"
#include "support/clipped_texts.h"
#include "widget_snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace dovrenta {
namespace {

using test::waitUntil;

// Both ids have to match the sandbox's sample kitchens: this one the first in the menu, whose
// printer override is looked up by it, and the next one the second, whose card is edited and
// saved.
const QString tabsMainKitchenId = QStringLiteral("8c2e9991-de52-46b2-b1a8-e75248572edd");
const QString counterId = QStringLiteral("cc5e724a-2a68-43d3-aa2c-62359e3a1c06");

// The category routing and kitchens tabs over the sandbox's sample
// restaurant, whose Starters have one subcategory at the beverage counter and
// whose Main Course names a kitchen that no longer exists.
class CatalogueSettingsTabsTest : public CatalogueScreensTest {
protected:
    explicit CatalogueSettingsTabsTest(std::vector<Override> overrides = {})
        : CatalogueScreensTest(std::move(overrides))
    {
        AppTheme(ThemeBrightness::light).apply(*qApp);
        Json& categories = menu()["categories"];
        // Replaces the category's whole subcategory list, so exactly one subcategory card is
        // expected later. Its kitchen differs from the category's, which lets a test tell an own
        // kitchen from an inherited one.
        categories[0]["subcategories"] = Json::array({ { { "id", "sub-cold" }, { "name", "Cold starters" },
            { "kitchen_id", counterId.toStdString() } } });
        // No kitchen has this id. The card therefore reads "Kitchen not assigned" and the editor's
        // field has index -1, yet the id must survive a save.
        categories[1]["kitchen_id"] = "kitchen-gone";
        menu()["kitchens"][0]["is_default"] = true;
    }

    // Returns the tab once its window is active, which may be before its data has arrived, so
    // callers wait for cards before they index them. It uses EXPECT because the fatal ASSERT
    // macros can't be used in a function that returns a value.
    template <class Tab> std::unique_ptr<Tab> openTab(int width = 1280)
    {
        auto tab = std::make_unique<Tab>(shell_);
        tab->resize(width, 900);
        tab->show();
        QApplication::setActiveWindow(tab.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(tab.get()));
        return tab;
    }

    // The last body sent to `path`.
    Json lastBody(const QString& path)
    {
        // With no request, or a body that isn't JSON, the result is a null value, so a comparison
        // with an expected body fails instead of reading from an empty list.
        const auto requests = session_.sandbox.requestsTo(path);
        return requests.isEmpty() ? Json() : json::parse(requests.back().body).value_or(Json());
    }

    // Looks inside a scroll area first, since a sheet may be wrapped in one. The cast gives null
    // both when no sheet is open and when another kind is, so the result can serve as a wait
    // condition while one sheet gives way to the next.
    template <class Sheet> Sheet* openSheetAs()
    {
        QWidget* open = dialogs_->openSheet();
        if (auto* scroll = qobject_cast<QScrollArea*>(open)) {
            open = scroll->widget();
        }
        return qobject_cast<Sheet*>(open);
    }
};

TEST_F(CatalogueSettingsTabsTest, CategoriesShowTheirKitchensAndOneOrTwoPanesByWidth)
{
    auto tab = openTab<CatalogueSettingsTab>();
    ASSERT_TRUE(waitUntil([&] { return !tab->categoryCards().isEmpty(); }));
    const auto& cards = tab->categoryCards();
    EXPECT_EQ(cards[0].tile->title(), u"Starters");
    EXPECT_EQ(cards[0].tile->subtitle(), u"Main Kitchen");
    EXPECT_EQ(cards[1].tile->subtitle(), u"Kitchen not assigned");
    EXPECT_TRUE(tab->addCategoryButton()->isEnabled());
    EXPECT_TRUE(tab->selectHint()->isVisible());
    EXPECT_FALSE(tab->subcategoryPane()->isVisible());
    EXPECT_EQ(test::layoutFaults(tab.get()), QStringList());

    cards[0].tile->click();
    EXPECT_TRUE(tab->subcategoryPane()->isVisible());
    EXPECT_TRUE(tab->categoryPane()->isVisible());
    EXPECT_FALSE(tab->backButton()->isVisible());
    EXPECT_TRUE(cards[0].tile->isChecked());
    ASSERT_EQ(tab->subcategoryCards().size(), 1);
    EXPECT_EQ(tab->subcategoryCards()[0].tile->subtitle(), u"Beverage Counter");
    EXPECT_EQ(test::clippedTexts(tab.get()), QStringList());
    EXPECT_FALSE(test::saveWidgetPng(tab.get(), QStringLiteral("settings_categories_wide")).isEmpty());

    // One pixel under the limit is the widest size that still has a single pane. The selection
    // made above is kept, so it is the category list that gives way.
    tab->resize(CatalogueSettingsTab::twoPaneWidth - 1, 900);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tab->categoryPane()->isVisible());
    EXPECT_TRUE(tab->backButton()->isVisible());
    EXPECT_EQ(test::clippedTexts(tab.get()), QStringList());
    EXPECT_EQ(test::layoutFaults(tab.get()), QStringList());
    EXPECT_FALSE(test::saveWidgetPng(tab.get(), QStringLiteral("settings_categories_narrow")).isEmpty());
    tab->backButton()->click();
    EXPECT_TRUE(tab->categoryPane()->isVisible());
    EXPECT_FALSE(tab->subcategoryPane()->isVisible());
    EXPECT_EQ(tab->selectedId(), std::nullopt);
}

TEST_F(CatalogueSettingsTabsTest, EditorsSendTheKitchenAsShownAndFetchAgain)
{
    auto tab = openTab<CatalogueSettingsTab>();
    ASSERT_TRUE(waitUntil([&] { return !tab->categoryCards().isEmpty(); }));
    const QString mainCourseId = QString::fromStdString(menu()["categories"][1]["id"].get<std::string>());
    const auto fetches = session_.sandbox.requestsTo(QStringLiteral("/kitchens")).size();

    // A kitchen the list does not hold is sent back as it is.
    tab->categoryCards()[1].edit->click();
    auto* category = openSheetAs<RoutingFormSheet>();
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->titleLabel()->text(), u"Edit category");
    EXPECT_EQ(category->kitchenField()->currentIndex(), -1);
    category->saveButton()->click();
    // Read before the event loop runs again, while the save is still under way: the disabled
    // button keeps a second click from sending the body twice.
    EXPECT_FALSE(category->saveButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() == nullptr; }));
    EXPECT_EQ(json::dump(lastBody(u"/catalog/categories/" + mainCourseId)),
        R"({"name":"Main Course","kitchen_id":"kitchen-gone","is_active":true})");
    ASSERT_TRUE(
        waitUntil([&] { return session_.sandbox.requestsTo(QStringLiteral("/kitchens")).size() > fetches; }));

    // A subcategory back to its category's kitchen sends null.
    ASSERT_TRUE(waitUntil([&] { return !tab->categoryCards().isEmpty(); }));
    tab->categoryCards()[0].tile->click();
    ASSERT_EQ(tab->subcategoryCards().size(), 1);
    tab->subcategoryCards()[0].edit->click();
    auto* subcategory = openSheetAs<RoutingFormSheet>();
    ASSERT_NE(subcategory, nullptr);
    EXPECT_EQ(subcategory->kitchenField()->currentText(), u"Beverage Counter");
    // Index 0 is the entry that inherits the category's kitchen. QComboBox emits activated only
    // when a user picks an entry, not from setCurrentIndex(), so the signal is raised by hand to
    // let the sheet record the choice.
    subcategory->kitchenField()->setCurrentIndex(0);
    Q_EMIT subcategory->kitchenField()->activated(0);
    subcategory->nameField()->setText(QStringLiteral(" Cold starters "));
    subcategory->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() == nullptr; }));
    EXPECT_EQ(json::dump(lastBody(QStringLiteral("/catalog/subcategories/sub-cold"))),
        R"({"name":"Cold starters","kitchen_id":null,"is_active":true})");
    // Waiting for the new subtitle means the refreshed list is in place before the selection is
    // read: a refresh must not lose the selected category.
    ASSERT_TRUE(waitUntil([&] {
        return tab->subcategoryCards().size() == 1
            && tab->subcategoryCards()[0].tile->subtitle() == u"Inherits Main Kitchen";
    }));
    EXPECT_EQ(tab->selectedId(), QString::fromStdString(menu()["categories"][0]["id"].get<std::string>()));
}

TEST_F(CatalogueSettingsTabsTest, KitchenCardsAndTheEditorSaveTheEightKeys)
{
    auto tab = openTab<KitchenSettingsTab>();
    ASSERT_TRUE(waitUntil([&] { return tab->kitchenCards().size() == 2; }));
    EXPECT_EQ(tab->kitchenCards()[1].tile->title(), u"Beverage Counter");
    EXPECT_EQ(tab->kitchenCards()[1].tile->subtitle(), u"Accepting orders | Default printer | 1 copy");
    ASSERT_NE(tab->defaultChip(), nullptr);
    EXPECT_EQ(tab->defaultChip()->text(), u"Default");
    EXPECT_EQ(test::clippedTexts(tab.get()), QStringList());
    EXPECT_EQ(test::layoutFaults(tab.get()), QStringList());
    EXPECT_FALSE(test::saveWidgetPng(tab.get(), QStringLiteral("settings_kitchens")).isEmpty());

    tab->kitchenCards()[1].edit->click();
    auto* editor = openSheetAs<KitchenEditorSheet>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), u"Edit kitchen");
    // One copy is the least the buttons allow, so fewer is disabled at 1. Two clicks on more then
    // take the count from 1 to 3, the number expected in the label, the body and the refreshed
    // card.
    EXPECT_FALSE(editor->fewerCopiesButton()->isEnabled());
    editor->moreCopiesButton()->click();
    editor->moreCopiesButton()->click();
    editor->autoPrintSwitch()->click();
    editor->defaultSwitch()->click();
    EXPECT_FALSE(editor->activeSwitch()->isEnabled()); // locked while default
    EXPECT_EQ(editor->copiesLabel()->text(), u"3");
    editor->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() == nullptr; }));
    // The comparison is of text, so it fixes the order of the keys as well as their values. Keys
    // that weren't touched, such as is_accepting_orders, are sent too.
    EXPECT_EQ(json::dump(lastBody(u"/kitchens/" + counterId)),
        R"({"name":"Beverage Counter","label":"Beverage Counter","is_default":true,"is_active":true,)"
        R"("is_accepting_orders":true,"use_default_printer":true,"auto_print_kot":true,"print_copies":3})");
    ASSERT_TRUE(waitUntil([&] {
        return tab->kitchenCards().size() == 2
            && tab->kitchenCards()[1].tile->subtitle() == u"Accepting orders | Default printer | 3 copies";
    }));

    // A new kitchen has no printer of its own until it is saved; a blank name saves nothing.
    tab->addKitchenButton()->click();
    editor = openSheetAs<KitchenEditorSheet>();
    ASSERT_NE(editor, nullptr);
    const int sheets = dialogs_->sheetsShown;
    editor->printerTile()->click();
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::info).back(),
        u"Save the kitchen before selecting its printer.");
    EXPECT_EQ(dialogs_->sheetsShown, sheets);
    const auto requests = session_.sandbox.service().requestLog().entries().size();
    QTest::keyClicks(editor->nameField(), QStringLiteral("   "));
    editor->saveButton()->click();
    // There is no event to wait for when nothing should happen, so the event loop gets 100 ms in
    // which a wrongly sent request could show up.
    QTest::qWait(100);
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    EXPECT_EQ(session_.sandbox.service().requestLog().entries().size(), requests);
    EXPECT_NE(dialogs_->openSheet(), nullptr);
}

// Builds the editor without a tab to show that the printer choice has its own path: confirming it
// writes to the device's preferences, although the editor's save button is never pressed.
TEST_F(CatalogueSettingsTabsTest, TheKitchensPrinterIsStoredOnTheDeviceAtOnce)
{
    const ManagedKitchen kitchen = ManagedKitchen::fromJson(menu()["kitchens"][0]);
    // Stays empty until the editor calls back, which tells no answer apart from an answer of
    // false. It is declared before the editor because the callback holds a reference to it.
    std::optional<bool> answered;
    KitchenEditorSheet editor(session_.container, AppTranslations(QStringLiteral("en")), kitchen,
        [&](bool saved) { answered = saved; });
    editor.resize(700, 800);
    editor.show();
    ASSERT_TRUE(waitUntil([&] { return !editor.isLoadingPrinters(); }));
    EXPECT_EQ(editor.printerTile()->title(), u"Selected Printer: Default");
    EXPECT_EQ(editor.printerTile()->subtitle(), u"No default printer configuration saved.");

    editor.printerTile()->click();
    auto* choice = openSheetAs<KitchenPrinterChoiceSheet>();
    ASSERT_NE(choice, nullptr);
    choice->choosePrinterTile()->click();
    ASSERT_TRUE(waitUntil([&] { return openSheetAs<PrintPreferenceSheet>() != nullptr; }));
    auto* setup = openSheetAs<PrintPreferenceSheet>();
    for (ChoiceTile* tile : setup->findChildren<ChoiceTile*>()) {
        if (tile->title() == u"58mm") {
            tile->click();
        }
    }
    setup->findChild<QPushButton*>(QStringLiteral("printPreferenceConfirm"))->click();
    const auto preferences = session_.container.read(receiptPrintPreferencesProvider);
    ASSERT_TRUE(
        waitUntil([&] { return editor.printerTile()->title() == u"Selected Printer: System print dialog"; }));
    const std::optional<PrintPreference> stored
        = test::runTask(preferences->getKitchenOverride(tabsMainKitchenId));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size, ReceiptPrintSize::mm58);
    EXPECT_FALSE(editor.state().useDefaultPrinter);
    EXPECT_EQ(editor.printerTile()->subtitle(), u"System print dialog | 58mm | Preview off | Fallback on");

    editor.printerTile()->click();
    openSheetAs<KitchenPrinterChoiceSheet>()->useDefaultTile()->click();
    ASSERT_TRUE(waitUntil([&] { return editor.printerTile()->title() == u"Selected Printer: Default"; }));
    EXPECT_EQ(test::runTask(preferences->getKitchenOverride(tabsMainKitchenId)), std::nullopt);
    EXPECT_EQ(answered, std::nullopt); // nothing was saved to the service
}

// The item form and both tabs in each built-in language.
class CatalogueFormsInLanguageTest : public CatalogueSettingsTabsTest,
                                     public testing::WithParamInterface<const char*> {
protected:
    // The override is handed up through both base fixtures, so the screens and tabs take their
    // texts in the test's language. GetParam() is static, which is why the lambda needs no
    // capture.
    CatalogueFormsInLanguageTest()
        : CatalogueSettingsTabsTest({ activeTranslationsProvider.overrideWith(
            [](Ref&) { return AppTranslations(QString::fromLatin1(GetParam())); }) })
    { }
};

TEST_P(CatalogueFormsInLanguageTest, EveryTextShowsWhole)
{
    test::runTask(session_.container.read(catalogueRepositoryProvider)->syncCatalogue());
    for (const int width : { 900, 1280 }) {
        SCOPED_TRACE(width);
        auto form = open<CatalogueItemFormScreen>(QStringLiteral("/admin/catalogue/items/new"), width, 1800);
        ASSERT_TRUE(waitUntil([&] { return form->categoryField()->count() > 0; }));
        form->addPortionButton()->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(test::clippedTexts(form.get()), QStringList());
    }
    auto categories = openTab<CatalogueSettingsTab>(900);
    ASSERT_TRUE(waitUntil([&] { return !categories->categoryCards().isEmpty(); }));
    // Selecting the first category brings its subcategory card on screen, so that card's texts are
    // checked too.
    categories->categoryCards()[0].tile->click();
    auto kitchens = openTab<KitchenSettingsTab>(900);
    ASSERT_TRUE(waitUntil([&] { return !kitchens->kitchenCards().isEmpty(); }));
    EXPECT_EQ(test::clippedTexts(categories.get()), QStringList());
    EXPECT_EQ(test::clippedTexts(kitchens.get()), QStringList());
    EXPECT_FALSE(test::saveWidgetPng(
        categories.get(), QStringLiteral("settings_categories_%1").arg(QLatin1String(GetParam())))
                     .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    BuiltInLanguages, CatalogueFormsInLanguageTest, testing::Values("hi", "ml", "ta", "bn"));

} // namespace
} // namespace dovrenta
