/*
 * Drives the catalogue listing, category items and category form through their widgets, and checks
 * the result in three places: the widgets, the address held by the router, and the sandbox's menu
 * or request log. Filters and searches live in the address, so many checks compare query() with
 * what was typed. Work that finishes later, such as a pull, a save or an image decode, is awaited
 * with waitUntil before it is checked. Other tests cover what a waiter may do, which pictures the
 * image cache reads, and whether texts fit in both themes and in Hindi.
 */
#include "catalogue_screens_fixture.h"
#include "core/api/api_client_provider.h"
#include "core/api/app_api_exception.h"
#include "core/api/http_client.h"
#include "core/api/http_client_provider.h"
#include "core/database/local_database.h"
#include "core/database/local_database_provider.h"
#include "core/localization/app_localization_providers.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/offline_queue_repository.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_category_form_screen.h"
#include "features/catalogue/presentation/catalogue_category_items_screen.h"
#include "features/catalogue/presentation/catalogue_entries_model.h"
#include "features/catalogue/presentation/catalogue_filter_sheet.h"
#include "features/catalogue/presentation/catalogue_screen.h"
#include "features/catalogue/presentation/item_image_folder.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_guard.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "support/clipped_texts.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::waitUntil;

TEST_F(CatalogueScreensTest, ThePriceRangeInTheAddressShowsTheItemsPricedWithinIt)
{
    // Both bounds come from the address alone; no filter control is touched, so this also covers
    // opening a bookmarked location.
    auto screen = openListing(QStringLiteral("/admin/catalogue?minPrice=200&maxPrice=500"));
    const QStringList shown = shownNames(*screen);
    QStringList expected;
    qsizetype total = 0;
    // The expected names are worked out from the sandbox's raw rows, apart from the screen's own
    // filtering. Both bounds are inclusive: an item at exactly 200 or 500 belongs in the list.
    for (const Json& row : menu()["items"]) {
        const CatalogItem item = CatalogItem::fromJson(row);
        ++total;
        if (item.defaultPortion().price >= 200 && item.defaultPortion().price <= 500) {
            expected.append(item.name);
        }
    }
    // Compared as sets because the listing's sort order is not the subject here.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(expected.begin(), expected.end()));
    EXPECT_TRUE(shown.contains(QStringLiteral("Paneer Tikka")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Masala Chai")));
    EXPECT_EQ(
        screen->titleLabel()->text(), QStringLiteral("%1 of %2 products").arg(expected.size()).arg(total));
    // Each bound counts as one filter, hence 2. The search text and the sort are not counted, as
    // the sheet's test shows with five parameters and a count of 3.
    EXPECT_EQ(screen->filtersButton()->text(), u"Filters (2)");
    EXPECT_TRUE(screen->clearFiltersButton()->isVisible());
    // At the default width of 1280 the listing uses the table; the delivery agent's test finds the
    // cards at 899.
    EXPECT_EQ(screen->listing()->currentWidget(), screen->table());
}

TEST_F(CatalogueScreensTest, AnItemWhosePriceCannotBeReadIsListedAsOfUnknownPrice)
{
    // Changed before the screen opens, so that the first pull already brings the altered row.
    Json& item = menu()["items"][0];
    item["price"] = 1e17;
    // With every portion list removed, the item's own price is the one left to read, and the item
    // is shown with a single portion named Full.
    for (const char* key : { "portions", "sizes", "catalogue_item_portions" }) {
        item.erase(key);
    }
    const QString name = QString::fromStdString(item["name"].get<std::string>());
    auto screen = openListing(QStringLiteral("/admin/catalogue"));
    // Names are gathered in the order of the model's entries, so the position found here serves as
    // the model row. A result of -1 would mean the unreadable price had dropped the item from the
    // list.
    const qsizetype row = shownNames(*screen).indexOf(name);
    ASSERT_GE(row, 0);
    EXPECT_EQ(screen->model()->index(int(row), CatalogueEntriesModel::portions).data().toString(),
        u"Full Price unknown");
}

TEST_F(CatalogueScreensTest, TheSheetAppliesItsFiltersIntoTheAddressWithTheBoundsInOrder)
{
    auto screen = openListing(QStringLiteral("/admin/catalogue?q=a&sort=nameDescending"));
    // Remembered to show later that applying the filters changes the address of this page and does
    // not open another one.
    const int page = router_.current().id;
    screen->filtersButton()->click();
    auto* sheet = qobject_cast<CatalogueFilterSheet*>(dialogs_->openSheet());
    ASSERT_NE(sheet, nullptr);
    // Chosen by the stored value, not the label, so the step does not depend on the shown
    // language.
    sheet->foodTypeField()->setCurrentIndex(sheet->foodTypeField()->findData(QStringLiteral("veg")));
    // The bounds are entered the wrong way round, 500 as minimum and 200 as maximum; the address
    // must come out as minPrice 200 and maxPrice 500.
    sheet->minPriceField()->setText(QStringLiteral("500"));
    sheet->maxPriceField()->setText(QStringLiteral("200"));
    sheet->applyButton()->click();
    // Asserted rather than expected, because the checks below mean nothing until the sheet's
    // values have reached the address.
    ASSERT_TRUE(waitUntil([&] { return query().contains(QStringLiteral("foodType")); }));
    EXPECT_EQ(query(),
        (RouteParameters { { "q", "a" }, { "sort", "nameDescending" }, { "foodType", "veg" },
            { "minPrice", "200" }, { "maxPrice", "500" } }));
    EXPECT_EQ(router_.current().id, page); // the same screen, with its state
    EXPECT_EQ(screen->filtersButton()->text(), u"Filters (3)");
    for (const CatalogueProductEntry& entry : screen->model()->entries()) {
        EXPECT_EQ(entry.item.foodType, FoodType::veg) << entry.item.name.toStdString();
    }

    // Closing the sheet changes nothing; Clear filters keeps the search and the sort.
    screen->filtersButton()->click();
    dialogs_->dismissSheet();
    // Lets anything queued by the dismissal run first, so that a late change to the address would
    // be caught.
    QCoreApplication::processEvents();
    // The five are q, sort, foodType, minPrice and maxPrice, the same as before the sheet was
    // opened again.
    EXPECT_EQ(query().size(), 5);
    screen->clearFiltersButton()->click();
    EXPECT_EQ(query(), (RouteParameters { { "q", "a" }, { "sort", "nameDescending" } }));
    EXPECT_EQ(screen->filtersButton()->text(), u"Filters");
    EXPECT_FALSE(screen->clearFiltersButton()->isVisible());
}

TEST_F(CatalogueScreensTest, TypingSearchesPerKeystrokeAndTheAddressRestoresTheField)
{
    auto screen = openListing(QStringLiteral("/admin/catalogue"));
    EXPECT_TRUE(screen->searchField()->hasFocus()) << "the search has the keyboard on opening";
    // The leading blank is deliberate: the address gets the trimmed "tikka" while the field keeps
    // " tikka". Writing the trimmed text back into the field would make it impossible to type a
    // blank between two words.
    QTest::keyClicks(screen->searchField(), QStringLiteral(" tikka"));
    // Checked with no wait, so the address has to follow within the key event itself; a delayed
    // search would fail here.
    EXPECT_EQ(query(), (RouteParameters { { "q", "tikka" } }));
    EXPECT_EQ(screen->searchField()->text(), u" tikka"); // the typed blank stays in the field
    EXPECT_TRUE(screen->searchField()->hasFocus());
    for (const QString& name : shownNames(*screen)) {
        EXPECT_TRUE(name.contains(u"Tikka")) << name.toStdString();
    }
    // Here the change comes from the router and not from the field, as when a user goes back: the
    // open screen has to take over both the text and the results.
    router_.goKeepingPage(RouteNames::catalogue, {}, { { QStringLiteral("q"), QStringLiteral("dosa") } });
    EXPECT_EQ(screen->searchField()->text(), u"dosa");
    EXPECT_TRUE(shownNames(*screen).contains(QStringLiteral("Ghee Roast Dosa")));
}

TEST_F(CatalogueScreensTest, TheDeliveryAgentsCatalogueHasNoEditingControls)
{
    // One pixel under 900, which puts the listing into its card layout.
    auto screen = openListing(QStringLiteral("/agent/catalogue"), 899);
    EXPECT_TRUE(screen->isReadOnly());
    EXPECT_EQ(screen->addItemButton(), nullptr);
    EXPECT_EQ(screen->findChild<QToolButton*>(QStringLiteral("catalogueAddItemAction")), nullptr);
    EXPECT_EQ(screen->listing()->currentWidget(), screen->cards());
    const QModelIndex first = screen->model()->index(0, 0);
    // The pencil is this column's decoration, so an invalid value means that no edit control is
    // drawn in the row.
    EXPECT_FALSE(screen->model()->index(0, CatalogueEntriesModel::action).data(Qt::DecorationRole).isValid());
    // The signal is emitted directly, which tests the screen's reaction without relying on where a
    // card is painted. The route has to stay as it was.
    Q_EMIT screen->cards()->activated(first);
    EXPECT_EQ(router_.current().routeName(), RouteNames::deliveryCatalogue);

    // The same activation in the admin's listing does lead to the edit page, which shows that the
    // read-only result above comes from the location and not from a signal nobody handles.
    auto editing = openListing(QStringLiteral("/admin/catalogue"));
    ASSERT_NE(editing->addItemButton(), nullptr);
    Q_EMIT editing->table()->activated(editing->model()->index(0, 1));
    EXPECT_EQ(router_.current().routeName(), RouteNames::catalogueItemEdit);
}

TEST_F(CatalogueScreensTest, CategoryItemsSearchOnlyNamesAndKeepTheFullCount)
{
    auto screen = open<CatalogueCategoryItemsScreen>(
        QStringLiteral("/admin/catalogue/categories/%1/items").arg(startersId));
    // open() waits only for the window, so the catalogue is pulled here before the rows are
    // awaited.
    test::runTask(session_.container.read(catalogueRepositoryProvider)->syncCatalogue());
    ASSERT_TRUE(waitUntil([&] { return screen->items()->model()->rowCount() > 0; }));
    // Taken before any search, as the full count that the title must keep showing while the list
    // is narrowed.
    const int all = screen->items()->model()->rowCount();
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("%1 items").arg(all));
    EXPECT_EQ(screen->subtitleLabel()->text(), u"Products under Starters");
    // Covers trimming and letter case together: the address keeps "CHICKEN" as typed but without
    // the blanks, and the match ignores case, so it finds "Chicken 65".
    QTest::keyClicks(screen->searchField(), QStringLiteral(" CHICKEN "));
    EXPECT_EQ(query(), (RouteParameters { { "q", "CHICKEN" } }));
    EXPECT_EQ(screen->items()->model()->rowCount(), 2); // Chicken 65, Chilli Chicken
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("%1 items").arg(all));
    // "onion" is only an ingredient.
    screen->searchField()->setText(QStringLiteral("onion"));
    EXPECT_EQ(screen->messageLabel()->text(), u"No products match this search.");
    screen->searchField()->clear();
    // An emptied field removes q from the address altogether instead of leaving it with an empty
    // value.
    EXPECT_TRUE(query().isEmpty());

    // An id that matches no category must still give a usable page, with general titles, a count
    // of 0 and a message. The agent's location also has to leave out the add button.
    auto unknown
        = open<CatalogueCategoryItemsScreen>(QStringLiteral("/agent/catalogue/categories/nowhere/items"));
    EXPECT_EQ(unknown->page()->shownTitle(), u"Catalogue Items");
    EXPECT_EQ(unknown->subtitleLabel()->text(), u"Products in this catalogue");
    EXPECT_EQ(unknown->titleLabel()->text(), u"0 items");
    EXPECT_EQ(unknown->messageLabel()->text(), u"Catalogue not found.");
    EXPECT_EQ(unknown->addItemButton(), nullptr);
}

TEST_F(CatalogueScreensTest, TheCategoryFormSavesTrimmedValuesAndRefusesABlankName)
{
    auto form = open<CatalogueCategoryFormScreen>(QStringLiteral("/admin/catalogue/categories/new"));
    EXPECT_TRUE(form->nameField()->hasFocus());
    // Three blanks are not an empty string, so this passes only if the name is trimmed before it
    // is checked.
    form->nameField()->setText(QStringLiteral("   "));
    form->saveButton()->click();
    // The whole list is compared, so a second warning for the same click would fail as well.
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::warning),
        std::vector<QString> { QStringLiteral("Category name is required.") });
    EXPECT_EQ(router_.current().routeName(), RouteNames::catalogueCategoryCreate);

    form->nameField()->setText(QStringLiteral("  Chaat  "));
    form->descriptionField()->setPlainText(QStringLiteral("  "));
    form->activeSwitch()->setChecked(false);
    form->saveButton()->click();
    // Checked straight after the click, while the save is still under way: the disabled button
    // keeps a second click from creating the category twice.
    EXPECT_FALSE(form->saveButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return router_.current().routeName() == RouteNames::catalogue; }));
    // Read from the sandbox's menu, so this checks what the service received and stored and not
    // what the form displays. The new category is the last one.
    const Json& created = menu()["categories"].back();
    EXPECT_EQ(created["name"], "Chaat");
    // A description of nothing but blanks is stored as null, not as an empty string.
    EXPECT_TRUE(created["description"].is_null());
    EXPECT_EQ(created["is_active"], false);

    // Editing fills the form from the stored category.
    test::runTask(session_.container.read(catalogueRepositoryProvider)->syncCatalogue());
    auto edit = open<CatalogueCategoryFormScreen>(
        QStringLiteral("/admin/catalogue/categories/%1/edit").arg(startersId));
    // The form is filled some time after it opens, so the name is awaited before the other checks.
    ASSERT_TRUE(waitUntil([&] { return !edit->nameField()->text().isEmpty(); }));
    EXPECT_EQ(edit->nameField()->text(), u"Starters");
    EXPECT_EQ(edit->page()->shownTitle(), u"Edit Category");
}

TEST_F(CatalogueScreensTest, ScreenshotsShowEveryTextWhole)
{
    // The widths 900 and 899 lie on either side of the change to cards, where a text is most
    // likely to run out of room.
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } shots[] = {
        { "catalogue_wide_light", ThemeBrightness::light, 1280 },
        { "catalogue_narrow_light", ThemeBrightness::light, 900 },
        { "catalogue_cards_light", ThemeBrightness::light, 899 },
        { "catalogue_wide_dark", ThemeBrightness::dark, 1280 },
    };
    for (const auto& shot : shots) {
        // The theme belongs to the whole application and outlives a screen, which is why light is
        // set again after the loop: the last shot leaves it dark.
        AppTheme(shot.brightness).apply(*qApp);
        auto screen = openListing(QStringLiteral("/admin/catalogue?availability=all"), shot.width, 1400);
        // Pending layout and paint events have to run first, or the texts would be measured at
        // sizes they do not keep.
        QCoreApplication::processEvents();
        // Compared with an empty list rather than by count, so that a failure prints the texts
        // that are cut off.
        EXPECT_EQ(test::clippedTexts(screen.get()), QStringList()) << shot.name;
        EXPECT_FALSE(test::saveWidgetPng(screen.get(), QString::fromLatin1(shot.name)).isEmpty());
    }
    AppTheme(ThemeBrightness::light).apply(*qApp);
    auto items = open<CatalogueCategoryItemsScreen>(
        QStringLiteral("/admin/catalogue/categories/%1/items").arg(startersId), 900, 1100);
    ASSERT_TRUE(waitUntil([&] { return items->items()->model()->rowCount() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(items->page()->shownTitle(), u"Starters");
    EXPECT_EQ(test::clippedTexts(items.get()), QStringList());
    EXPECT_FALSE(
        test::saveWidgetPng(items.get(), QStringLiteral("catalogue_category_items_light")).isEmpty());
    auto screen = openListing(QStringLiteral("/admin/catalogue"));
    screen->filtersButton()->click();
    QWidget* sheet = dialogs_->openSheet();
    ASSERT_NE(sheet, nullptr);
    // Given a width of 900 and the height it asks for itself, so a text found clipped is the fault
    // of the sheet's layout and not of a window made too low.
    sheet->resize(900, sheet->sizeHint().height());
    sheet->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(test::clippedTexts(sheet), QStringList());
    EXPECT_FALSE(test::saveWidgetPng(sheet, QStringLiteral("catalogue_filter_sheet_light")).isEmpty());
}

// The catalogue for a waiter, who may see the menu and not change it.
class CatalogueWaiterTest : public CatalogueScreensTest {
protected:
    // The base constructor has already signed in the admin. This second sign-in and the published
    // waiter role replace that user before a screen is opened.
    CatalogueWaiterTest()
    {
        session_.signIn(QStringLiteral("9847000005"));
        session_.container.read(authControllerProvider.notifier())
            .publishSignedInUser(test::shellUser(AppRole::waiter));
    }

    // Counts the rows of the local table directly, so a row left behind by a refused save would
    // show up as a difference.
    qint64 storedItems()
    {
        return test::runTask(
            session_.container.read(localDatabaseProvider)->localCatalogItems().select().count());
    }
};

TEST_F(CatalogueWaiterTest, AWaiterSeesNoEditingControlAndASaveIsRefusedHereAndByTheService)
{
    auto listing = openListing(QStringLiteral("/admin/catalogue"));
    EXPECT_TRUE(listing->isReadOnly());
    EXPECT_EQ(listing->addItemButton(), nullptr);
    EXPECT_EQ(listing->findChild<QToolButton*>(QStringLiteral("catalogueAddItemAction")), nullptr);
    const QModelIndex edit = listing->model()->index(0, CatalogueEntriesModel::action);
    EXPECT_FALSE(edit.data(Qt::DecorationRole).isValid()) << "no edit pencil";
    auto items = open<CatalogueCategoryItemsScreen>(
        QStringLiteral("/admin/catalogue/categories/%1/items").arg(startersId));
    EXPECT_EQ(items->addItemButton(), nullptr);
    EXPECT_EQ(items->findChild<QToolButton*>(QStringLiteral("categoryAddItemAction")), nullptr);

    ItemDraft draft;
    draft.categoryId = startersId;
    draft.name = QStringLiteral("Waiter Special");
    draft.price = 99;
    // Both counts are taken after the screens have opened, so that their own traffic and stored
    // rows are not mistaken for the save's.
    const qint64 before = storedItems();
    const qsizetype sentBefore = session_.sandbox.requestsTo(QStringLiteral("/catalog/items")).size();
    try {
        test::runTask(session_.container.read(catalogueRepositoryProvider)->saveItem(draft));
        // Reached only when no exception came; without it a save that succeeds would pass
        // unnoticed.
        ADD_FAILURE() << "a waiter's save went through";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), app_error_code::forbidden);
    }
    EXPECT_EQ(storedItems(), before) << "nothing written locally";
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/catalog/items")).size(), sentBefore)
        << "nothing sent";

    // The service refuses it too, also from a till that would not check.
    const auto unchecked = std::make_shared<CatalogueRepository>(
        session_.container.read(localDatabaseProvider), session_.container.read(apiClientProvider),
        session_.container.read(offlineQueueRepositoryProvider),
        queueOwnerOf(session_.container.read(authControllerProvider).value()), true);
    try {
        test::runTask(unchecked->saveItem(draft));
        ADD_FAILURE() << "the service took a waiter's save";
    } catch (const AppApiException& error) {
        // Refused as a request: the waiter stays signed in.
        EXPECT_EQ(error.code(), app_error_code::badRequest);
    }
    // Unlike the first attempt, this one does reach the service, as the POST checked next shows,
    // so the local count is right only if the refusal undoes the row.
    EXPECT_EQ(storedItems(), before) << "the refused row is taken back";
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/catalog/items")).back().method, "POST");
}

// Asks the cache for several references that it must not read and for one copy that it may.
// Because image() returns null at first even for a good reference, the refused ones are asked
// again at the end, after the good one has been decoded.
TEST(CatalogImageCacheTest, OnlyCopiesInTheMediaFolderAreReadAndComeCutToTheShownPixels)
{
    QTemporaryDir home;
    const auto media = std::make_shared<PhotoFolder>(home.filePath(QStringLiteral("items")));
    ASSERT_TRUE(QDir().mkpath(media->folder()));
    const QString outside = home.filePath(QStringLiteral("dish.jpg"));
    const QString copy = QDir(media->folder()).filePath(QStringLiteral("copy.jpg"));
    QImage picture(1200, 800, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(outside));
    ASSERT_TRUE(picture.save(copy));
    CatalogImageCache cache(std::make_shared<HttpClient>(HttpClientSettings {}), media);
    const QSize pixels(88, 88);
    // In turn: a real file outside the folder, a file URL to the permitted copy, an unsupported
    // scheme, and a path that starts with the folder but climbs out to the same dish.jpg. Except
    // for the ftp address they all lead to an existing picture, so null means refused and not
    // missing.
    const QStringList neverRead { outside, QStringLiteral("file://") + copy,
        QStringLiteral("ftp://host/dish.png"), media->folder() + QStringLiteral("/../dish.jpg") };
    for (const QString& reference : neverRead) {
        EXPECT_TRUE(cache.image(reference, pixels).isNull()) << reference.toStdString();
    }
    // The first call returns null and starts the decoding; later calls with the same reference and
    // size find the result.
    EXPECT_TRUE(cache.image(copy, pixels).isNull()) << "decoded away from the UI thread";
    ASSERT_TRUE(waitUntil([&] { return !cache.image(copy, pixels).isNull(); }));
    // The picture is 1200 by 800 and the target is square, so it has to be cut as well as scaled.
    EXPECT_EQ(cache.image(copy, pixels).size(), pixels) << "cut to the pixels it is shown at";
    // 88 * 88 pixels at 4 bytes make 30,976 bytes, where the full picture would take 1200 * 800 *
    // 4 = 3,840,000.
    EXPECT_EQ(cache.cachedBytes(), qint64(88 * 88 * 4)) << "only the thumbnail is kept";
    // Gives a decode wrongly started for a refused reference time to finish, so that the second
    // pass would find its picture.
    QTest::qWait(50);
    for (const QString& reference : neverRead) {
        EXPECT_TRUE(cache.image(reference, pixels).isNull()) << reference.toStdString();
    }
}

// A picture given over http on the service's own host comes over https, as
// every request to the service does: the service's port speaks TLS only.
TEST_F(CatalogueScreensTest, APictureOverHttpOnTheServicesHostComesOverHttps)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // The picture is encoded in memory and served by the sandbox itself, so the test needs no file
    // and no outside host.
    session_.sandbox.service().setOverride(u"/media/dish.png"_qs,
        sandbox::ResponseOverride::answer(sandbox::SandboxReply { 200, "image/png", bytes }), "GET");
    // Host and port stay those of the service and only the scheme changes, which is the case under
    // test. A plain http request to that port would get no picture.
    QUrl address = session_.sandbox.service().baseUrl();
    address.setScheme(u"http"_qs);
    address.setPath(u"/media/dish.png"_qs);
    // No media folder is given, so the picture can come only over the network. The session's own
    // HTTP client is used because it is the one set up to reach the sandbox.
    CatalogImageCache cache(session_.container.read(httpClientProvider), nullptr);
    const QSize pixels(20, 20);
    EXPECT_TRUE(cache.image(address.toString(), pixels).isNull());
    EXPECT_TRUE(waitUntil([&] { return !cache.image(address.toString(), pixels).isNull(); }))
        << address.toString().toStdString();
}

// The same screens with the Hindi texts.
class CatalogueScreensHindiTest : public CatalogueScreensTest {
protected:
    // The translations are passed through the constructor because overrides have to be present
    // when the session is built; the base class then adds its own.
    CatalogueScreensHindiTest()
        : CatalogueScreensTest({ activeTranslationsProvider.overrideWith(
            [](Ref&) { return AppTranslations(QStringLiteral("hi")); }) })
    { }
};

TEST_F(CatalogueScreensHindiTest, ScreenshotsShowEveryTextWhole)
{
    for (const int width : { 900, 1280 }) {
        AppTheme(ThemeBrightness::light).apply(*qApp);
        auto screen = openListing(QStringLiteral("/admin/catalogue?foodType=veg"), width, 1400);
        QCoreApplication::processEvents();
        // Shows that the Hindi texts are really in use before anything is measured; otherwise the
        // clipping check could pass on English. The count is 1 for foodType.
        EXPECT_EQ(screen->filtersButton()->text(), u"फ़िल्टर (1)");
        EXPECT_EQ(test::clippedTexts(screen.get()), QStringList()) << width;
        EXPECT_FALSE(
            test::saveWidgetPng(screen.get(), QStringLiteral("catalogue_hi_%1").arg(width)).isEmpty());
    }
    auto form
        = open<CatalogueCategoryFormScreen>(QStringLiteral("/admin/catalogue/categories/new"), 900, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::clippedTexts(form.get()), QStringList());
    EXPECT_FALSE(test::saveWidgetPng(form.get(), QStringLiteral("catalogue_category_form_hi")).isEmpty());
}

} // namespace
} // namespace dovrenta
