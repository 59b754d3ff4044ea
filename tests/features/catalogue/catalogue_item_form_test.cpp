/*
 * Runs the catalogue item form against a sandbox service, a local database and scripted dialogs,
 * from typing and validation to saving, offline queueing and pictures. The fixture fetches the
 * catalogue into the database before each test, and the form reads its categories and items from
 * there. A test then acts through the form's widgets and checks three places: the form's state,
 * the stored rows and the requests the sandbox received. Much of the work finishes later in the
 * event loop, so results are awaited with waitUntil.
 */
#include "catalogue_screens_fixture.h"
#include "core/offline/offline_queue_providers.h"
#include "core/offline/offline_queue_repository.h"
#include "features/catalogue/data/catalog_local_rows.h"
#include "features/catalogue/presentation/catalog_image_cache.h"
#include "features/catalogue/presentation/catalogue_item_form_screen.h"
#include "features/catalogue/presentation/item_image_folder.h"
#include "features/catalogue/presentation/item_image_section.h"
#include "features/catalogue/presentation/portion_draft_tile.h"
#include "layout_check.h"
#include "shared/theme/app_theme.h"
#include "support/clipped_texts.h"
#include "widget_snapshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace dovrenta {
namespace {

using test::waitUntil;

// The item form over the sandbox's sample restaurant, its pictures copied
// into a folder of the test's own.
class CatalogueItemFormTest : public CatalogueScreensTest {
protected:
    // The picture folder's lambda reads media_ when the provider runs. media_ is built only after
    // the base constructor has finished, so nothing in that constructor may read the provider.
    CatalogueItemFormTest()
        : CatalogueScreensTest({ itemImageFolderProvider.overrideWith([this](Ref&) {
                                    return std::make_shared<PhotoFolder>(
                                        media_.filePath(QStringLiteral("items")));
                                }),
            activeTranslationsProvider.overrideWith(
                [](Ref& ref) { return ref.watch(test::testTextsProvider); }) })
    {
        // Fills the local database, without which the category field would stay empty and
        // openForm() would fail.
        test::runTask(session_.container.read(catalogueRepositoryProvider)->syncCatalogue());
    }

    std::unique_ptr<CatalogueItemFormScreen> openForm(
        const QString& location = QStringLiteral("/admin/catalogue/items/new"), int width = 1280)
    {
        auto form = open<CatalogueItemFormScreen>(location, width, 1000);
        // The categories arrive after the form opens. Waiting here lets a test read the
        // preselected category or save straight away.
        EXPECT_TRUE(waitUntil([&] { return form->categoryField()->count() > 0; }));
        return form;
    }

    // Reads the shown text rather than the number, so the two-decimal form, "120.00" for 120, is
    // checked as well.
    static QStringList portionPrices(const CatalogueItemFormScreen& form)
    {
        QStringList prices;
        for (const PortionDraftTile* tile : form.portionTiles()) {
            prices.append(tile->priceField()->text());
        }
        return prices;
    }

    // Holds all warnings of the session so far in order; the latest one is at the back.
    std::vector<QString> warnings() const { return session_.feedback.messagesOf(FeedbackKind::warning); }

    // A phone-sized photo at `path`, which the picker then gives.
    void pickable(const QString& path)
    {
        QImage dish(2400, 1350, QImage::Format_RGB32);
        // A new QImage holds undefined pixels until it is filled.
        dish.fill(QColor(230, 120, 40));
        ASSERT_TRUE(dish.save(path));
        dialogs_->pickedFile = path;
    }

    // Removed with its contents when the test ends. As a member of this class it goes before the
    // base fixture is taken down.
    QTemporaryDir media_;
};

TEST_F(CatalogueItemFormTest, TheBasePriceAndTheDefaultPortionFollowEachOtherAsTyped)
{
    auto form = openForm(QStringLiteral("/admin/catalogue/items/new?categoryId=%1").arg(startersId));
    // The category in the address is preselected in the field.
    EXPECT_EQ(form->categoryField()->currentData().toString(), startersId);
    EXPECT_TRUE(form->categoryField()->hasFocus()) << "the first field has the keyboard";
    ASSERT_EQ(form->portionTiles().size(), 1);
    EXPECT_EQ(form->portionTiles()[0]->nameField()->text(), u"Full");
    // An item needs at least one portion, so the only one cannot be removed.
    EXPECT_FALSE(form->portionTiles()[0]->removeButton()->isEnabled());

    QTest::keyClicks(form->basePriceField(), QStringLiteral("120"));
    EXPECT_EQ(portionPrices(*form), QStringList { QStringLiteral("120.00") });
    EXPECT_EQ(form->basePriceField()->text(), u"120"); // the typed text stays as typed

    form->addPortionButton()->click();
    ASSERT_EQ(form->portionTiles().size(), 2);
    EXPECT_EQ(form->portionTiles()[1]->nameField()->text(), u"Half");
    EXPECT_TRUE(form->portionTiles()[1]->nameField()->hasFocus());
    // Once the new portion's name field has the focus, the base price shows two decimals instead
    // of the typed 120.
    EXPECT_EQ(form->basePriceField()->text(), u"120.00");

    QLineEdit* fullPrice = form->portionTiles()[0]->priceField();
    fullPrice->clear();
    // The third decimal is dropped, not rounded up to 99.56, and the letter is refused. The change
    // also runs the other way now: typing in the default portion sets the base price.
    QTest::keyClicks(fullPrice, QStringLiteral("99.555x"));
    EXPECT_EQ(fullPrice->text(), u"99.55"); // cut to two decimals as typed
    EXPECT_EQ(form->basePriceField()->text(), u"99.55");

    // Making the second portion the default moves the base price to it.
    form->portionTiles()[1]->priceField()->setText(QString());
    QTest::keyClicks(form->portionTiles()[1]->priceField(), QStringLiteral("60"));
    // The second portion is not the default yet, so its 60 leaves the base price alone.
    EXPECT_EQ(form->basePriceField()->text(), u"99.55");
    form->portionTiles()[1]->defaultBox()->click();
    EXPECT_EQ(form->basePriceField()->text(), u"60.00");
    // The default's own box is locked, so the mark can be moved to another portion but not
    // cleared, which would leave the item without a default.
    EXPECT_FALSE(form->portionTiles()[1]->defaultBox()->isEnabled());
    EXPECT_TRUE(form->portionTiles()[0]->defaultBox()->isEnabled());

    // Removing the default portion passes the mark to the one left, and the base price follows
    // back to that portion's 99.55.
    form->portionTiles()[1]->removeButton()->click();
    ASSERT_EQ(form->portionTiles().size(), 1);
    EXPECT_TRUE(form->state().portions().drafts()[0].isDefault);
    EXPECT_EQ(form->basePriceField()->text(), u"99.55");
}

// The steps build on each other: each one repairs the fault of the step before and leaves the
// next, so their order must match the order in which the form checks its fields.
TEST_F(CatalogueItemFormTest, SaveShowsTheFirstFaultInTheFormsOrder)
{
    auto form = openForm();
    // Taken before the first save, so the check at the end sees only requests the refused saves
    // might have sent.
    const auto itemRequests = session_.sandbox.requestsTo(QStringLiteral("/catalog/items")).size();
    const struct {
        const char* step;
        std::function<void()> edit;
        const char* message;
    } steps[] = {
        { "no name", [] {}, "Item name is required." },
        { "no price", [&] { QTest::keyClicks(form->nameField(), QStringLiteral("Paneer Roll")); },
            "Enter a valid price." },
        { "unnamed portion",
            [&] {
                QTest::keyClicks(form->basePriceField(), QStringLiteral("80"));
                form->addPortionButton()->click();
                form->portionTiles()[1]->nameField()->clear();
                // Leaves a name of a single space, which must count as no name.
                QTest::keyClick(form->portionTiles()[1]->nameField(), Qt::Key_Space);
            },
            "Enter a name for every portion." },
        { "portion without price",
            [&] {
                QTest::keyClicks(form->portionTiles()[1]->nameField(), QStringLiteral("Half"));
                form->portionTiles()[1]->priceField()->clear();
                // A price of 0 is refused for a portion just as an empty one is.
                QTest::keyClick(form->portionTiles()[1]->priceField(), Qt::Key_0);
            },
            "Enter a valid price for every portion." },
        { "no active portion",
            [&] {
                // Typed after the 0 of the last step, so the price becomes 0.5, which is valid and
                // leaves the missing active portion as the only fault.
                QTest::keyClicks(form->portionTiles()[1]->priceField(), QStringLiteral(".5"));
                form->portionTiles()[0]->activeSwitch()->click();
                form->portionTiles()[1]->activeSwitch()->click();
            },
            "Add at least one active portion." },
    };
    for (const auto& step : steps) {
        step.edit();
        form->saveButton()->click();
        ASSERT_FALSE(warnings().empty()) << step.step;
        EXPECT_EQ(warnings().back(), QString::fromUtf8(step.message)) << step.step;
        // A refused save must keep the form open with what was typed.
        EXPECT_EQ(router_.current().routeName(), RouteNames::catalogueItemCreate) << step.step;
    }
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/catalog/items")).size(), itemRequests);
}

// Follows one item through its whole offline life: saved under an id made on the device, queued as
// a request, then replayed, after which the stored row carries an id from the service.
TEST_F(CatalogueItemFormTest, AnOfflineSaveIsQueuedAndTheRowTakesTheServicesIdLater)
{
    auto form = openForm(QStringLiteral("/admin/catalogue/items/new?categoryId=%1").arg(startersId));
    QTest::keyClicks(form->nameField(), QStringLiteral("  Paneer Roll "));
    QTest::keyClicks(form->basePriceField(), QStringLiteral("120"));
    // Each comma adds what stands before it; Enter adds the rest.
    QTest::keyClicks(form->ingredientField(), QStringLiteral("Paneer, paneer , ,Onion"));
    // The typed text has four parts: "Paneer" is added, " paneer " repeats it in other case, the
    // third is blank, and "Onion" has no comma after it yet, so it is still in the field.
    EXPECT_EQ(form->ingredientField()->text(), u"Onion");
    QTest::keyClick(form->ingredientField(), Qt::Key_Return);
    QTest::keyClicks(form->ingredientField(), QStringLiteral("Mint"));
    QTest::keyClick(form->ingredientField(), Qt::Key_Return);
    QTest::keyClick(form->ingredientField(), Qt::Key_Return); // a blank field adds nothing
    EXPECT_EQ(form->ingredientChips(), (QStringList { u"Paneer"_qs, u"Onion"_qs, u"Mint"_qs }));
    EXPECT_TRUE(form->ingredientField()->text().isEmpty());
    form->foodTypeButton(FoodType::egg)->click();

    // Cut off before the click, so the save finds no service and has to go to the queue.
    session_.sandbox.service().setUnreachable(true);
    form->saveButton()->click();
    // Checked before the event loop runs again: the button locks within the click itself, so a
    // second click cannot save the item twice.
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->saveButton()->text(), u"Saving...");
    ASSERT_TRUE(waitUntil([&] { return router_.current().routeName() == RouteNames::catalogue; }));
    // The user gets the usual success message although nothing has reached the service yet.
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::info).back(), u"Catalogue item saved.");

    const auto database = session_.container.read(localDatabaseProvider);
    const auto queued = test::runTask(database->queuedApiActions().select().get());
    // One save makes one queued request. The cast gives the 1 the type of size(), which avoids a
    // comparison of signed with unsigned.
    ASSERT_EQ(queued.size(), decltype(queued.size())(1));
    EXPECT_EQ(queued[0].method, u"POST");
    EXPECT_EQ(queued[0].path, u"/catalog/items");
    const Json body = json::parse(queued[0].bodyJson.toUtf8()).value_or(Json());
    // The expected names are not in alphabetical order, so this check also relies on Json keeping
    // its keys in the order they were written.
    std::vector<std::string> keys;
    for (const auto& entry : body.items()) {
        keys.push_back(entry.key());
    }
    EXPECT_EQ(keys,
        (std::vector<std::string> { "category_id", "subcategory_id", "name", "description", "image_url",
            "price", "portions", "food_type", "ingredients", "is_available", "sort_order" }));
    EXPECT_EQ(body["name"], "Paneer Roll");
    // Fields left empty are sent as null and not left out, as the list of keys above requires.
    EXPECT_TRUE(body["description"].is_null());
    EXPECT_TRUE(body["image_url"].is_null());
    EXPECT_EQ(body["food_type"], "egg");
    EXPECT_EQ(body["ingredients"], Json::array({ "Paneer", "Onion", "Mint" }));
    const Json portion = body["portions"].at(0);
    // rfind with position 0 matches only at the start, so this asks whether the id begins with
    // "portion_".
    EXPECT_EQ(portion.value("id", std::string()).rfind("portion_", 0), 0u);
    EXPECT_EQ(portion["name"], "Full");
    EXPECT_EQ(portion["price"], 120);
    EXPECT_EQ(portion["is_default"], true);
    EXPECT_EQ(portion["is_active"], true);
    EXPECT_EQ(portion["sort_order"], 0);
    // Reads the table afresh on each call, so the same lambda shows the row before and after the
    // replay. It gives an empty optional when no row has the name.
    auto rowNamed = [&] {
        for (const auto& row : test::runTask(database->localCatalogItems().select().get())) {
            if (row.name == u"Paneer Roll") {
                return std::optional(row);
            }
        }
        return std::optional<LocalCatalogItem>();
    };
    ASSERT_TRUE(rowNamed());
    // The prefix marks an id made on the device; the replay below must replace it.
    EXPECT_TRUE(rowNamed()->id.startsWith(u"catalog_item_"));

    session_.sandbox.service().setUnreachable(false);
    // The replay is done for the signed-in user, whose queued actions are looked up by this owner.
    const QueueOwner owner = queueOwnerOf(session_.container.read(authControllerProvider).value());
    test::runTask(session_.container.read(offlineQueueRepositoryProvider)->replay(owner, true));
    ASSERT_TRUE(rowNamed());
    // The row is found by its name, since its id has changed by now.
    EXPECT_FALSE(rowNamed()->id.startsWith(u"catalog_item_"));
}

TEST_F(CatalogueItemFormTest, EditingFillsTheFormOnceFromTheStoredItem)
{
    // Compares against the sandbox's own menu, so the test holds no copy of the sample data.
    const Json stored = menu()["items"].at(0);
    const QString id = QString::fromStdString(stored["id"].get<std::string>());
    auto form = openForm(QStringLiteral("/admin/catalogue/items/%1/edit").arg(id));
    // The item is read from the database after the form opens; until then the fields are still
    // blank.
    ASSERT_TRUE(waitUntil([&] { return form->state().isFilled(); }));
    EXPECT_EQ(form->page()->shownTitle(), u"Edit Item");
    EXPECT_EQ(form->nameField()->text(), QString::fromStdString(stored["name"].get<std::string>()));
    EXPECT_EQ(form->categoryField()->currentData().toString(),
        QString::fromStdString(stored["category_id"].get<std::string>()));
    EXPECT_EQ(form->portionTiles().size(), qsizetype(stored["portions"].size()));
    EXPECT_EQ(form->saveButton()->text(), u"Save Item");
}

TEST_F(CatalogueItemFormTest, APickedPictureShowsFromItsCopyAndIsNeverSentAsAPath)
{
    // The source lies outside media_, so the path check below can tell the app's own copy from the
    // file that was picked.
    QTemporaryDir picked;
    const QString source = picked.filePath(QStringLiteral("dish.png"));
    pickable(source);

    auto form = openForm();
    ItemImageSection* image = form->imageSection();
    EXPECT_TRUE(image->addButton()->isVisible());
    image->addButton()->click();
    auto* actions = qobject_cast<ItemImageActionSheet*>(dialogs_->openSheet());
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->button(ItemImageAction::remove), nullptr); // nothing to remove yet
    actions->button(ItemImageAction::gallery)->click();
    // The copy is made after the sheet's button is clicked, so the path shows up only later.
    ASSERT_TRUE(waitUntil([&] { return !form->state().pickedImage().isEmpty(); }));
    EXPECT_TRUE(form->state().pickedImage().startsWith(media_.filePath(QStringLiteral("items"))));
    EXPECT_TRUE(waitUntil([&] { return image->preview()->showsPicture(); }));
    EXPECT_TRUE(image->editButton()->isVisible());
    EXPECT_FALSE(image->addButton()->isVisible());
    // A picture that exists only on this device gives no address for the service; its path must
    // not end up in the draft.
    EXPECT_EQ(form->state().draft().imageUrl, std::nullopt);

    // A typed address replaces the picture; it is kept trimmed.
    image->editButton()->click();
    actions = qobject_cast<ItemImageActionSheet*>(dialogs_->openSheet());
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(actions->button(ItemImageAction::remove), nullptr);
    actions->button(ItemImageAction::address)->click();
    auto* address = qobject_cast<ItemImageAddressSheet*>(dialogs_->openSheet());
    ASSERT_NE(address, nullptr);
    address->field()->setText(QStringLiteral("  https://images.example.com/roll.jpg "));
    address->saveButton()->click();
    // Lets the sheet's answer reach the form before its state is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->state().imageAddress(), u"https://images.example.com/roll.jpg");
    // An item has either a picked picture or an address, so taking one gives up the other.
    EXPECT_TRUE(form->state().pickedImage().isEmpty());

    // A local path typed as the address is kept as text but never read.
    image->editButton()->click();
    qobject_cast<ItemImageActionSheet*>(dialogs_->openSheet())->button(ItemImageAction::address)->click();
    address = qobject_cast<ItemImageAddressSheet*>(dialogs_->openSheet());
    ASSERT_NE(address, nullptr);
    // The path leads to a real picture, so an empty preview shows that the file was not loaded,
    // not that it could not be.
    address->field()->setText(source);
    address->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(image->preview()->showsPicture());

    image->removeButton()->click();
    EXPECT_FALSE(form->state().hasImage());
    EXPECT_TRUE(image->addButton()->isVisible());

    // A file that is no picture: a warning, and nothing changes.
    const QString text = picked.filePath(QStringLiteral("notes.png"));
    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file and not from its extension.
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("menu notes");
    notes.close();
    dialogs_->pickedFile = text;
    image->addButton()->click();
    qobject_cast<ItemImageActionSheet*>(dialogs_->openSheet())->button(ItemImageAction::gallery)->click();
    ASSERT_TRUE(waitUntil([&] { return !warnings().empty(); }));
    EXPECT_EQ(warnings().back(), u"This file is not a picture.");
    EXPECT_FALSE(form->state().hasImage());
}

// The picture exists only on this device, so three events could lose its path: the save, which
// swaps in the service's id, a fetch, which overwrites the row, and a new database instance. The
// last part covers the files: an unsaved pick is deleted, a saved one is kept.
TEST_F(CatalogueItemFormTest, APickedPictureStaysWithTheItemThroughSaveAFetchAndARestart)
{
    QTemporaryDir picked;
    pickable(picked.filePath(QStringLiteral("dish.jpg")));
    // Uses the add button, which is shown only while the form has no picture; a form that has one
    // must drop it first.
    const auto pick = [&](CatalogueItemFormScreen& form) {
        form.imageSection()->addButton()->click();
        qobject_cast<ItemImageActionSheet*>(dialogs_->openSheet())->button(ItemImageAction::gallery)->click();
        EXPECT_TRUE(waitUntil([&] { return !form.state().pickedImage().isEmpty(); }));
        return form.state().pickedImage();
    };

    // Declared outside the block because the path is still needed once the form is gone.
    QString copy;
    {
        auto form = openForm(QStringLiteral("/admin/catalogue/items/new?categoryId=%1").arg(startersId));
        QTest::keyClicks(form->nameField(), QStringLiteral("Smoked Paneer"));
        QTest::keyClicks(form->basePriceField(), QStringLiteral("150"));
        copy = pick(*form);
        form->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return router_.current().routeName() == RouteNames::catalogue; }));
    }
    // Reads the database from the container on each call. A reference kept from before would still
    // point at the old instance after the invalidation below.
    const auto stored = [&] {
        const auto database = session_.container.read(localDatabaseProvider);
        for (const LocalCatalogItem& row : test::runTask(database->localCatalogItems().select().get())) {
            if (row.name == u"Smoked Paneer") {
                return std::optional(itemFromLocal(row));
            }
        }
        return std::optional<CatalogItem>();
    };
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->localImagePath, copy);
    EXPECT_FALSE(stored()->id.startsWith(u"catalog_item_")) << "saved on the service";
    // The service must get neither the picture's address nor, anywhere in the request body, the
    // folder of the copies.
    const auto sent = session_.sandbox.requestsTo(QStringLiteral("/catalog/items"));
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.back().json().value_or(Json())["image_url"].is_null());
    EXPECT_FALSE(QString::fromUtf8(sent.back().body).contains(media_.filePath(QStringLiteral("items"))));

    // A fetch brings the service's copy, without the picture: the local one stays.
    test::runTask(session_.container.read(catalogueRepositoryProvider)->syncCatalogue());
    EXPECT_EQ(stored()->localImagePath, copy);
    // A restart reads the store afresh from its file.
    const auto before = session_.container.read(localDatabaseProvider);
    session_.container.invalidate(localDatabaseProvider);
    // Makes sure that a new instance is in use; with the old one the check below would prove
    // nothing about the file.
    ASSERT_NE(session_.container.read(localDatabaseProvider), before);
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->localImagePath, copy);

    // The listing and the form show it; a picture picked and not saved is deleted with the form.
    const auto pictures = session_.container.read(catalogImageCacheProvider);
    bool thumbnailLoaded = false;
    // Connected before the listing opens, so an early signal is not missed. Only this item's path
    // counts, as other pictures may load too.
    QObject::connect(pictures.get(), &CatalogImageCache::loaded, pictures.get(),
        [&](const QString& reference) { thumbnailLoaded = thumbnailLoaded || reference == copy; });
    auto listing = openListing(QStringLiteral("/admin/catalogue?q=Smoked"));
    ASSERT_EQ(listing->model()->rowCount(), 1);
    EXPECT_EQ(listing->model()->index(0, 0).data(CatalogueEntriesModel::pictureRole).toString(), copy);
    // grab() paints the listing on each turn of the wait, so the row is drawn and its picture
    // asked for without relying on the platform to repaint.
    EXPECT_TRUE(waitUntil([&] {
        listing->grab();
        return thumbnailLoaded;
    })) << "the listing's thumbnail arrives";
    EXPECT_FALSE(
        test::saveWidgetPng(listing.get(), QStringLiteral("catalogue_listing_picked_picture")).isEmpty());
    // Outlives the form, because the file may only be gone after the form has been destroyed.
    QString discarded;
    {
        auto form = openForm(QStringLiteral("/admin/catalogue/items/%1/edit").arg(stored()->id));
        ASSERT_TRUE(waitUntil([&] { return form->state().isFilled(); }));
        EXPECT_EQ(form->state().pickedImage(), copy);
        EXPECT_TRUE(waitUntil([&] { return form->imageSection()->preview()->showsPicture(); }));
        EXPECT_FALSE(test::saveWidgetPng(form.get(), QStringLiteral("item_form_picked_picture")).isEmpty());
        // Only changes the open form. As it is not saved, the stored item keeps its picture.
        form->imageSection()->removeButton()->click();
        discarded = pick(*form);
        // The same source picked again gets a copy under a new name, so deleting the discarded one
        // cannot take the stored item's file with it.
        EXPECT_NE(discarded, copy);
    }
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(discarded); }));
    EXPECT_TRUE(QFile::exists(copy));
}

TEST_F(CatalogueItemFormTest, AnItemFillsTheFormFromItsOwnRowAndAMissingOneSavesNothing)
{
    // An item whose category is not stored on this device.
    Json orphan = menu()["items"].at(0);
    const QString id = QString::fromStdString(orphan["id"].get<std::string>());
    auto database = session_.container.read(localDatabaseProvider);
    // Only the category is set on the companion, so the update leaves the row's name and other
    // columns as they were, which the name check below relies on.
    test::runTask(database->connection().run([id](sql::Session& session) {
        LocalCatalogItemsCompanion moved;
        moved.categoryId = QStringLiteral("category-of-another-device");
        session.update(LocalCatalogItems::id.equals(id), moved);
    }));
    auto form = openForm(QStringLiteral("/admin/catalogue/items/%1/edit").arg(id));
    ASSERT_TRUE(waitUntil([&] { return form->state().isFilled(); }));
    EXPECT_EQ(form->nameField()->text(), QString::fromStdString(orphan["name"].get<std::string>()));
    // The form keeps a category it cannot offer in its list, so saving does not silently move the
    // item to another one.
    EXPECT_EQ(form->state().categoryId(), u"category-of-another-device");
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_FALSE(form->missingText()->isVisible());

    // Counted first, so only a request sent by the click below would change the number.
    const auto sentBefore = session_.sandbox.requestsTo(QStringLiteral("/catalog/items/missing-item")).size();
    auto missing = open<CatalogueItemFormScreen>(QStringLiteral("/admin/catalogue/items/missing-item/edit"));
    ASSERT_TRUE(waitUntil([&] { return missing->missingText()->isVisible(); }));
    EXPECT_EQ(missing->missingText()->text(), u"This item is not in the catalogue.");
    EXPECT_FALSE(missing->saveButton()->isEnabled());
    EXPECT_FALSE(missing->nameField()->isVisible());
    // Clicking a disabled button does nothing. The short wait gives a request sent by mistake time
    // to arrive before the count.
    missing->saveButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/catalog/items/missing-item")).size(), sentBefore);
}

// The form's examples are in the selected language, with the rupee sign;
// pictured in Hindi and Tamil at 900 and 1920 px.
TEST_F(CatalogueItemFormTest, TheExamplesInTheFieldsAreInTheSelectedLanguage)
{
    // Sets a known theme, since the application object is shared with the tests that ran before.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    const struct {
        const char* language;
        const char* ingredient;
        const char* portion;
    } cases[] = { { "hi", "चावल", "फुल" }, { "ta", "அரிசி", "ஃபுல்" } };
    for (const auto& c : cases) {
        // The language is set before the form opens, so its texts are in that language from the
        // start.
        shell_.setTexts(AppTranslations(QString::fromLatin1(c.language)));
        for (const int width : { 900, 1920 }) {
            const QString shot
                = QStringLiteral("item_form_%1_%2").arg(QString::fromLatin1(c.language)).arg(width);
            SCOPED_TRACE(shot.toStdString());
            auto form
                = openForm(QStringLiteral("/admin/catalogue/items/new?categoryId=%1").arg(startersId), width);
            // A second portion makes the layout check cover more than one tile at each width.
            form->addPortionButton()->click();
            // Stops the test before front() is called on an empty list.
            ASSERT_FALSE(form->portionTiles().isEmpty());
            EXPECT_EQ(form->basePriceField()->placeholderText(), u"₹ 0.00"_qs);
            EXPECT_EQ(form->portionTiles().front()->priceField()->placeholderText(), u"₹ 0.00"_qs);
            EXPECT_EQ(
                form->portionTiles().front()->nameField()->placeholderText(), QString::fromUtf8(c.portion));
            EXPECT_EQ(form->ingredientField()->placeholderText(), QString::fromUtf8(c.ingredient));
            // Translated texts can be longer than the English ones, so the layout is checked again
            // for each language and width.
            EXPECT_EQ(test::layoutFaults(form.get()), QStringList());
            EXPECT_FALSE(test::saveWidgetPng(form.get(), shot).isEmpty());
        }
    }
    // Puts English back once both languages have been pictured.
    shell_.setTexts(AppTranslations(u"en"_qs));
}

TEST_F(CatalogueItemFormTest, ScreenshotsShowEveryTextWhole)
{
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } shots[] = {
        { "item_form_wide_light", ThemeBrightness::light, 1280 },
        { "item_form_narrow_light", ThemeBrightness::light, 900 },
        { "item_form_wide_dark", ThemeBrightness::dark, 1280 },
    };
    for (const auto& shot : shots) {
        AppTheme(shot.brightness).apply(*qApp);
        auto form = openForm(
            QStringLiteral("/admin/catalogue/items/new?categoryId=%1").arg(startersId), shot.width);
        // Fills in a price, two portions and two ingredients, so the pictures show the form with
        // content. The last comma turns "Onion" into a chip as well.
        QTest::keyClicks(form->basePriceField(), QStringLiteral("120"));
        form->addPortionButton()->click();
        QTest::keyClicks(form->ingredientField(), QStringLiteral("Paneer,Onion,"));
        // Tall enough to lay out the whole form at once, so texts that would lie below the edge of
        // a normal window are checked too.
        form->resize(shot.width, 2000);
        QCoreApplication::processEvents();
        EXPECT_EQ(test::clippedTexts(form.get()), QStringList()) << shot.name;
        EXPECT_EQ(test::layoutFaults(form.get()), QStringList()) << shot.name;
        EXPECT_FALSE(test::saveWidgetPng(form.get(), QString::fromLatin1(shot.name)).isEmpty());
    }
    // The theme belongs to the whole application, so it would stay dark for later tests in the
    // same process.
    AppTheme(ThemeBrightness::light).apply(*qApp);
}

} // namespace
} // namespace dovrenta
