/*
 * Drives the settings screen as a user would, with real widgets on top of a sandbox service, fake
 * dialogs and a real router. A test opens a location, waits until the tab has loaded, types or
 * clicks, and then checks the widgets, the messages shown and the requests sent. Loads and saves
 * are asynchronous, so steps wait for a visible sign such as an enabled Save button. Overrides
 * placed on the service make a load fail, and removing them lets Retry succeed. The last tests
 * walk through tabs, languages, widths and themes to check texts and layout and to save pictures.
 */
#include "core/api/api_messages.h"
#include "core/localization/api_message_texts.h"
#include "core/localization/app_localization_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/catalogue/data/catalogue_settings_repository.h"
#include "features/payments/data/payment_settings_repository.h"
#include "features/settings/data/dining_layout_repository.h"
#include "features/settings/data/role_permissions.h"
#include "features/settings/presentation/layouts_tab.h"
#include "features/settings/presentation/preferences_tabs.h"
#include "features/settings/presentation/roles_tab.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/settings_tabs.h"
#include "features/settings/presentation/settings_widgets.h"
#include "features/settings/presentation/store_config_tabs.h"
#include "http_session_fixture.h"
#include "layout_check.h"
#include "response_override.h"
#include "run_task.h"
#include "shared/router/app_routes.h"
#include "shared/router/route_guard.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/theme_mode_repository.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/switch_list_tile.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/loaded_screen.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::waitUntil;

// The settings screen over the sandbox's sample restaurant, signed in as its admin.
class SettingsScreenTest : public test::ThemedTest {
protected:
    // Runs before a test opens a screen, so the first load already belongs to a signed-in admin.
    // The session on the service and the user published to the app are set separately and must
    // match.
    SettingsScreenTest()
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(QStringLiteral("9847000002"));
        session_.container.read(authControllerProvider.notifier())
            .publishSignedInUser(test::shellUser(AppRole::admin));
    }

    std::unique_ptr<SettingsScreen> open(const QString& location, int width = 1280, int height = 1000)
    {
        // The router has to move first, because show builds the screen from whatever route is
        // current.
        router_.goToLocation(location);
        return show(width, height);
    }

    std::unique_ptr<SettingsScreen> show(int width, int height)
    {
        // The route is handed over at construction. A later change of route does not alter this
        // screen, so another tab needs another screen.
        auto screen = std::make_unique<SettingsScreen>(shell_, router_.current());
        screen->resize(width, height);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        // Typing with simulated keys needs an active window. This is an EXPECT because an ASSERT
        // would return without a value, which a function with a result does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return screen;
    }

    // Gives null when the screen shows a tab of another class, so a wrong Tab type shows up as a
    // null pointer.
    template <class Tab> Tab* tabOf(const SettingsScreen& screen)
    {
        return qobject_cast<Tab*>(screen.tabView());
    }

    // Goes from the newest request backwards and gives a null Json if the path saw reads alone,
    // which tests use to show that nothing was saved.
    Json lastBody(const QString& path)
    {
        const auto requests = session_.sandbox.requestsTo(path);
        // The body of the last change; the reads that follow it carry none.
        for (auto request = requests.crbegin(); request != requests.crend(); ++request) {
            if (request->method != "GET") {
                return request->json().value_or(Json());
            }
        }
        return Json();
    }

    // The answer stays in force until clearOverrides is called, so set it before opening the
    // screen if the first load is meant to get it.
    void answer(const char* path, const sandbox::SandboxReply& reply)
    {
        session_.sandbox.service().setOverride(
            QStringLiteral("/api/v1") + QLatin1String(path), sandbox::ResponseOverride::answer(reply));
    }

    QStringList infos() const
    {
        QStringList shown;
        for (const QString& message : session_.feedback.messagesOf(FeedbackKind::info)) {
            shown.append(message);
        }
        return shown;
    }

    // Must be declared before session_: members are initialised in the order of declaration, and
    // the overrides below copy this pointer.
    std::shared_ptr<test::FakeDialogs> dialogs_ = std::make_shared<test::FakeDialogs>();
    // The overrides swap in the fake dialogs, take the languages from the built-in list and let
    // the translations follow testTextsProvider, so a test can change the language while it runs.
    test::SessionFixture session_ { 0, std::nullopt,
        { dialogsProvider.overrideWithValue(dialogs_),
            availableAppLanguagesProvider.overrideWith(
                [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }),
            activeTranslationsProvider.overrideWith(
                [](Ref& ref) { return ref.watch(test::testTextsProvider); }) } };
    test::FakeShellServices shell_ { session_.container, router_ };
    // The guard is built over the session's container, so session_ has to be declared earlier.
    AppRouter router_ { test::guardOver(session_.container) };
};

TEST_F(SettingsScreenTest, TheRouteChoosesTheTabAndTheNavigationGoesByRoute)
{
    auto screen = open(QStringLiteral("/admin/settings"));
    EXPECT_EQ(router_.current().routeName(), RouteNames::settingsPreferences);
    EXPECT_NE(tabOf<PreferencesTab>(*screen), nullptr);
    ASSERT_EQ(screen->entries().size(), qsizetype(settingsTabRows().size()));
    EXPECT_TRUE(screen->entries().front()->isChecked());

    // The click moves the router, but the screen was built for the former route. It therefore
    // keeps its first entry checked until the app builds a new screen for the new route.
    screen->entries()[1]->click();
    EXPECT_EQ(router_.current().routeName(), RouteNames::settingsStore);
    EXPECT_TRUE(screen->entries().front()->isChecked()) << "this screen keeps showing its own tab";

    // The router stands on the store tab by now, so a chip that is already checked must still
    // navigate when clicked.
    screen->chips().front()->click();
    EXPECT_EQ(router_.current().routeName(), RouteNames::settingsPreferences)
        << "the shown chip opens its tab again";
    EXPECT_TRUE(screen->chips().front()->isChecked());
}

TEST_F(SettingsScreenTest, TheNavigationStandsBesideFrom760AndTheAreaFollowsTheWindowHeight)
{
    auto screen = open(QStringLiteral("/admin/settings/printing"));
    auto* area = screen->findChild<QWidget*>(QStringLiteral("settingsArea"));
    ASSERT_NE(area, nullptr);
    QCoreApplication::processEvents();
    // The breakpoint is measured on the inner area, not the window. Adding the width around it
    // gives the area exactly 760 or 759 pixels, one on either side of the switch.
    const int frame = screen->width() - area->width();
    for (const auto& [width, side] : { std::pair { 760, true }, std::pair { 759, false } }) {
        screen->resize(width + frame, 1000);
        // Lets the pending layout events run, otherwise the sizes read next could still be the old
        // ones.
        QCoreApplication::processEvents();
        ASSERT_EQ(area->width(), width);
        EXPECT_EQ(screen->showsSideNavigation(), side) << width;
        EXPECT_EQ(screen->entries().front()->isVisible(), side);
        EXPECT_EQ(screen->chips().front()->isVisible(), !side);
    }
    // The height does not grow evenly with the window: 1000 gives 850, a window of 300 still gives
    // 520, and one of 2000 gives no more than 980.
    EXPECT_EQ(area->height(), 850);
    screen->resize(1280, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->height(), 520);
    screen->resize(1280, 2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->height(), 980);
}

TEST_F(SettingsScreenTest, DarkModeIsStoredAtOnce)
{
    auto screen = open(QStringLiteral("/admin/settings/preferences"));
    SwitchListTile* dark = tabOf<PreferencesTab>(*screen)->darkMode();
    // The click must wait for the stored mode to load, since before that the switch has no stored
    // value to show.
    ASSERT_TRUE(waitUntil([&] { return session_.container.read(themeModeProvider).hasValue(); }));
    EXPECT_FALSE(dark->isChecked());
    dark->click();
    ASSERT_TRUE(waitUntil([&] {
        // Takes one snapshot, so that hasValue and value speak of the same state.
        const auto mode = session_.container.read(themeModeProvider);
        return mode.hasValue() && mode.value() == ThemeMode::dark;
    }));
    EXPECT_TRUE(dark->isChecked());
    dark->click();
    // Switching off has to store light explicitly, not merely remove the stored choice.
    ASSERT_TRUE(waitUntil([&] {
        const auto mode = session_.container.read(themeModeProvider);
        return mode.hasValue() && mode.value() == ThemeMode::light;
    }));
}

TEST_F(SettingsScreenTest, APrintTileShowsItsStoredDefaultAndClearRemovesIt)
{
    auto screen = open(QStringLiteral("/admin/settings/printing"));
    auto* tab = tabOf<PrintingSettingsTab>(*screen);
    const auto& bill = tab->tiles()[0];
    const auto& invoice = tab->tiles()[1];
    // Waiting for the full text makes sure that the load is over before the states and the Clear
    // button are read.
    ASSERT_TRUE(waitUntil([&] { return bill.printer->text() == u"System print dialog - Not set"; }));
    EXPECT_EQ(bill.states->text(), u"Preview off - Fallback on");
    EXPECT_FALSE(bill.clear->isEnabled());

    // Writes to the store behind the tab's back, so the tab learns of it just through the
    // invalidate below.
    const auto store = session_.container.read(receiptPrintPreferencesProvider);
    // A printer name of blanks counts as none, which is why the tile still names the system print
    // dialog. The preview is not given here and shows as on, while a tile with nothing stored
    // shows it as off.
    test::runTask(store->setPreference({ .area = PrintArea::invoice,
        .size = ReceiptPrintSize::a4,
        .fallbackToDialog = false,
        .printerName = QStringLiteral("  ") }));
    // The provider is kept per print area, so this reloads the invoice tile alone.
    session_.container.invalidate(printPreferenceProvider(PrintArea::invoice));
    ASSERT_TRUE(waitUntil([&] { return invoice.clear->isEnabled(); }));
    EXPECT_EQ(invoice.printer->text(), u"System print dialog - A4");
    EXPECT_EQ(invoice.states->text(), u"Preview on - Fallback off");

    invoice.clear->click();
    // Clear is enabled while a default is stored, so the disabled button shows that the removal
    // has reached the tile.
    ASSERT_TRUE(waitUntil([&] { return !invoice.clear->isEnabled(); }));
    EXPECT_EQ(infos().last(), u"Print default cleared.");
}

TEST_F(SettingsScreenTest, StoreSaveWaitsForTheLoadAndSendsTheStoreKeysOnly)
{
    answer("/store-config", sandbox::failureReply(404, 310, QStringLiteral("Not found.")));
    auto screen = open(QStringLiteral("/admin/settings/store"));
    auto* tab = tabOf<StoreConfigTab>(*screen);
    ASSERT_TRUE(waitUntil([&] { return tab->loadError()->isVisible(); }));
    // The message has two parts, the tab's own sentence and, after a line break, the reason given
    // by the service.
    EXPECT_EQ(tab->loadError()->message(), u"The store settings could not be loaded.\nNot found.");
    EXPECT_FALSE(tab->saveButton()->isEnabled()) << "a save now would wipe the stored settings";

    // The override must go before Retry is pressed, or the second load would fail like the first.
    session_.sandbox.service().clearOverrides();
    tab->loadError()->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->saveButton()->isEnabled(); }));
    EXPECT_FALSE(tab->loadError()->isVisible());
    // The loaded rate appears with two decimals, so 5 reads "5.00".
    EXPECT_EQ(tab->taxRate()->text(), u"5.00");
    EXPECT_EQ(tab->storeName()->text(), u"Dovrenta Kitchen, Kochi");

    // An address of blanks is meant to clear the stored one and therefore arrives as null further
    // down.
    tab->storeAddress()->setPlainText(QStringLiteral("   "));
    tab->taxRate()->setText(QStringLiteral("7.5"));
    tab->requireCleaning()->click();
    tab->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return infos().contains(u"Store config saved."_qs); }));
    const Json body = lastBody(QStringLiteral("/store-config"));
    // Seven keys are the whole store set, including those the test did not touch. The rate was
    // typed as text and is sent as the number 7.5.
    EXPECT_EQ(body.size(), 7u);
    EXPECT_TRUE(body["store_address"].is_null());
    EXPECT_EQ(body["default_tax_rate"], 7.5);
    EXPECT_EQ(body["require_table_cleaning"], true);
    EXPECT_FALSE(body.contains("invoice_prefix"));
}

TEST_F(SettingsScreenTest, InvoiceSaveSendsAllElevenKeysAndARemovedLogoAsNull)
{
    auto screen = open(QStringLiteral("/admin/settings/invoices"));
    auto* tab = tabOf<InvoiceConfigTab>(*screen);
    // An enabled Save button is the sign that the loaded values are in the form. Editing starts
    // after that.
    ASSERT_TRUE(waitUntil([&] { return tab->saveButton()->isEnabled(); }));
    // The Remove button follows the text of this field: it appears once an address is typed and
    // hides again when the field is emptied.
    tab->logoUrl()->setText(QStringLiteral("https://example.com/a.png"));
    ASSERT_TRUE(tab->removeLogoButton()->isVisible());
    tab->removeLogoButton()->click();
    EXPECT_TRUE(tab->logoUrl()->text().isEmpty());
    EXPECT_FALSE(tab->removeLogoButton()->isVisible());

    // A cancelled picker changes nothing and says nothing.
    dialogs_->pickedFile = std::nullopt;
    tab->uploadButton()->click();
    // The upload button is enabled before the click as well, so that alone proves nothing. The
    // recorded file request shows that the picker was really opened and answered.
    ASSERT_TRUE(
        waitUntil([&] { return dialogs_->fileRequests.size() == 1 && tab->uploadButton()->isEnabled(); }));
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/store-config/invoice-logo")).isEmpty());

    // The blanks around the prefix are trimmed, so the service receives "KK".
    tab->prefix()->setText(QStringLiteral(" KK "));
    tab->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return infos().contains(u"Invoice config saved."_qs); }));
    const Json body = lastBody(QStringLiteral("/store-config"));
    EXPECT_EQ(body.size(), 11u);
    EXPECT_TRUE(body["invoice_logo_url"].is_null());
    EXPECT_EQ(body["invoice_prefix"], "KK");
    // An invoice save carries the store values too, so they have to be the loaded ones; blanks in
    // their place would overwrite the store's name.
    EXPECT_EQ(body["store_name"], "Dovrenta Kitchen, Kochi") << "the store values as loaded";
}

TEST_F(SettingsScreenTest, UpiSaveSendsTheStorePairOnceTheSettingsHaveLoaded)
{
    auto screen = open(QStringLiteral("/admin/settings/upi"));
    auto* tab = tabOf<UpiSettingsTab>(*screen);
    ASSERT_TRUE(waitUntil([&] { return tab->saveButton()->isEnabled(); }));
    // The id is trimmed, and the payee name of blanks is sent as null. The pair goes to its own
    // store path, not to the one the tab loads from.
    tab->upiId()->setText(QStringLiteral(" kayal@okhdfc "));
    tab->payeeName()->setText(QStringLiteral("  "));
    tab->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return infos().contains(u"Store UPI saved."_qs); }));
    EXPECT_EQ(lastBody(QStringLiteral("/payment-settings/store")),
        Json::parse(R"({"store_upi_id":"kayal@okhdfc","store_upi_payee_name":null})"));
    EXPECT_TRUE(tab->saveButton()->isEnabled());
}

// Every settings tab that loads from the service, each in a fresh session.
struct FailedTabLoad {
    // The last segment also becomes the name of the test case, so it has to be unique among the
    // rows.
    const char* location;
    QStringList paths; // what the tab loads, all failing
};

// Adds the parameter to the normal screen fixture, so helpers such as open and answer can be used
// as they are.
class SettingsTabLoadTest : public SettingsScreenTest, public testing::WithParamInterface<FailedTabLoad> { };

TEST_P(SettingsTabLoadTest, ATabWhoseLoadFailedOffersRetryAndNothingThatWrites)
{
    const FailedTabLoad& tab = GetParam();
    // The failures are in place before the screen opens, so the very first load of the tab already
    // meets them.
    for (const QString& path : tab.paths) {
        answer(path.toLatin1().constData(),
            sandbox::failureReply(500, 300, QStringLiteral("The service is having trouble.")));
    }
    // Looks for the text and not for an object name, because some tabs say "Retry" and others "Try
    // again". Null means that no such button can be pressed yet, which lets the wait below use it
    // as its condition.
    const auto retryOf = [](QWidget* view) -> QAbstractButton* {
        for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled()
                && (button->text() == u"Retry" || button->text() == u"Try again")) {
                return button;
            }
        }
        return nullptr;
    };
    auto screen = open(QString::fromLatin1(tab.location));
    QWidget* view = screen->tabView();
    ASSERT_TRUE(waitUntil([&] { return retryOf(view) != nullptr; }));
    QAbstractButton* retry = retryOf(view);
    // Collects the names of buttons that could be pressed, so a failure says which one it was. A
    // visible but disabled Save does not count.
    QStringList writers;
    for (QAbstractButton* button : view->findChildren<QAbstractButton*>()) {
        if (button != retry && button->isVisible() && button->isEnabled()) {
            writers.append(button->objectName() + u':' + button->text());
        }
    }
    EXPECT_EQ(writers, QStringList()) << "only Retry may be pressed";
    // Remembers the number of requests so far. An increase after the click can then be put down to
    // Retry and not to the failed first load.
    const qsizetype asked = session_.sandbox.requestsTo(tab.paths.front()).size();
    session_.sandbox.service().clearOverrides();
    retry->click();
    EXPECT_TRUE(waitUntil([&] { return session_.sandbox.requestsTo(tab.paths.front()).size() > asked; }));
}

// Categories and kitchens fail on both of the paths they load, the others on their single one. The
// first path of a row is the one whose requests are counted after Retry.
INSTANTIATE_TEST_SUITE_P(EveryLoadingTab, SettingsTabLoadTest,
    testing::Values(FailedTabLoad { "/admin/settings/store", { u"/store-config"_qs } },
        FailedTabLoad { "/admin/settings/invoices", { u"/store-config"_qs } },
        FailedTabLoad { "/admin/settings/upi", { u"/payment-settings"_qs } },
        FailedTabLoad { "/admin/settings/layouts", { u"/pos/dining-areas"_qs } },
        FailedTabLoad { "/admin/settings/categories", { u"/kitchens"_qs, u"/catalog/categories"_qs } },
        FailedTabLoad { "/admin/settings/kitchens", { u"/kitchens"_qs, u"/catalog/categories"_qs } },
        FailedTabLoad { "/admin/settings/roles", { u"/roles"_qs } }),
    [](const auto& info) {
        // Turns "/admin/settings/store" into "store". GoogleTest accepts just letters, digits and
        // underscores in these names, so the slashes have to go.
        return QString::fromLatin1(info.param.location).section(u'/', -1).toStdString();
    });

TEST_F(SettingsScreenTest, TheUpiTabAfterAFailedLoadKeepsTheStoredIdOutOfReach)
{
    answer("/payment-settings",
        sandbox::failureReply(500, 300, QStringLiteral("The service is having trouble.")));
    auto screen = open(QStringLiteral("/admin/settings/upi"));
    auto* tab = tabOf<UpiSettingsTab>(*screen);
    // With the load failed the form holds blanks, not the stored id. Both the button and the field
    // must therefore be locked until a load succeeds.
    ASSERT_TRUE(waitUntil([&] { return tab->loadError()->isVisible(); }));
    EXPECT_FALSE(tab->saveButton()->isEnabled()) << "a save now would wipe the store's UPI id";
    EXPECT_FALSE(tab->upiId()->isEnabled());
    // Clicking a disabled button does nothing in Qt, so this goes through the same path as a
    // user's press and must send no request.
    tab->saveButton()->click();
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/payment-settings/store")).isEmpty());

    session_.sandbox.service().clearOverrides();
    tab->loadError()->retryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->saveButton()->isEnabled(); }));
    EXPECT_FALSE(tab->loadError()->isVisible());
    EXPECT_TRUE(tab->upiId()->isEnabled());
}

TEST_F(SettingsScreenTest, ATaxRateThatIsNoNumberIsRefusedWithAMessage)
{
    auto screen = open(QStringLiteral("/admin/settings/store"));
    auto* tab = tabOf<StoreConfigTab>(*screen);
    ASSERT_TRUE(waitUntil([&] { return tab->saveButton()->isEnabled(); }));
    // The three inputs fail for different reasons: a comma as decimal sign, a trailing percent
    // sign and a value above 100.
    for (const QString& typed : { u"5,5"_qs, u"5 %"_qs, u"101"_qs }) {
        tab->taxRate()->setText(typed);
        tab->saveButton()->click();
        QCoreApplication::processEvents();
        ASSERT_FALSE(session_.feedback.messagesOf(FeedbackKind::warning).empty()) << typed.toStdString();
        EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::warning).back(),
            u"Enter a tax rate from 0 to 100, with at most two decimals.");
    }
    // Gives a request that was wrongly started the time to arrive before the log is read.
    QTest::qWait(50);
    // The load made a GET to this path, which lastBody passes over, so null means that no change
    // was sent.
    EXPECT_EQ(lastBody(QStringLiteral("/store-config")), Json()) << "nothing saved";
    EXPECT_FALSE(infos().contains(u"Store config saved."_qs));
}

TEST_F(SettingsScreenTest, TheInvoiceLogoGoesUpScaledAndReEncoded)
{
    QTemporaryDir picked;
    const QString photo = picked.filePath(QStringLiteral("logo.png"));
    // The picture is scaled with its proportions kept: 4000 by 2000 becomes 1400 by 700, so the
    // ratio of 2 to 1 survives.
    QImage wide(4000, 2000, QImage::Format_ARGB32);
    // The colour is partly transparent. JPEG has no transparency, so this also takes an alpha
    // channel through the conversion.
    wide.fill(QColor(20, 90, 160, 200));
    ASSERT_TRUE(wide.save(photo));
    dialogs_->pickedFile = photo;
    auto screen = open(QStringLiteral("/admin/settings/invoices"));
    auto* tab = tabOf<InvoiceConfigTab>(*screen);
    ASSERT_TRUE(waitUntil([&] { return tab->saveButton()->isEnabled(); }));
    tab->uploadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return infos().contains(u"Invoice logo uploaded."_qs); }));
    const auto uploads = session_.sandbox.requestsTo(QStringLiteral("/store-config/invoice-logo"));
    ASSERT_EQ(uploads.size(), 1);
    // The request body wraps the picture in other data, so the image is located by the bytes with
    // which a JPEG begins. What follows the image does no harm, as the size is read from its
    // header.
    const QByteArray body = uploads.front().body;
    const qsizetype start = body.indexOf("\xFF\xD8\xFF");
    ASSERT_GE(start, 0) << "a JPEG went up";
    QBuffer jpeg;
    // The data has to be set before the buffer is opened, because QBuffer ignores setData while it
    // is open.
    jpeg.setData(body.mid(start));
    jpeg.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&jpeg, "jpg").size(), QSize(1400, 700));

    // A file that is no picture says so and sends nothing.
    const QString notes = picked.filePath(QStringLiteral("notes.png"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is plain text, so the refusal must come from reading
    // the file and not from its extension.
    file.write("not a logo");
    file.close();
    dialogs_->pickedFile = notes;
    tab->uploadButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !session_.feedback.messagesOf(FeedbackKind::warning).empty(); }));
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::warning).back(), u"This file is not a picture.");
    // The count is still one, from the upload above.
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/store-config/invoice-logo")).size(), 1);
}

TEST_F(SettingsScreenTest, LayoutDialogsCheckTheirInputAndASaveReloadsTheList)
{
    answer("/pos/dining-areas",
        sandbox::failureReply(404, 310, QStringLiteral("The requested item could not be found.")));
    auto screen = open(QStringLiteral("/admin/settings/layouts"));
    auto* tab = tabOf<LayoutsTab>(*screen);
    ASSERT_TRUE(waitUntil([&] { return tab->errorText()->isVisible(); }));
    EXPECT_TRUE(tab->errorText()->text().startsWith(u"The dining areas and tables could not be loaded.\n"));

    session_.sandbox.service().clearOverrides();
    screen->findChild<QPushButton*>(QStringLiteral("layoutTryAgain"))->click();
    ASSERT_TRUE(waitUntil([&] { return tab->addAreaButton()->isVisible(); }));
    // Taken after the successful reload, as the base for the count once the new area has been
    // saved.
    const int areasBefore = test::runTask(session_.container.future(diningAreasProvider)).size();

    // Passing no area opens the dialog for a new one.
    QDialog* area = tab->openAreaDialog(std::nullopt);
    area->findChild<QLineEdit*>(QStringLiteral("areaName"))->setText(QStringLiteral("Roof"));
    auto* floor = area->findChild<QLineEdit*>(QStringLiteral("areaFloor"));
    QTest::keyClicks(floor, QStringLiteral("1C"));
    EXPECT_EQ(floor->text(), u"1") << "without letters the floor takes digits only";
    area->findChild<SwitchListTile*>(QStringLiteral("areaLetters"))->click();
    QTest::keyClicks(floor, QStringLiteral("C"));
    // Switching the letters off again leaves "1C" in the field. The input filter no longer helps
    // at that point, so the check on Save has to catch the label.
    area->findChild<SwitchListTile*>(QStringLiteral("areaLetters"))->click();
    area->findChild<QPushButton*>(QStringLiteral("layoutSave"))->click();
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::warning).back(),
        u"Enable letters/symbols to use a custom floor label.");
    // The two requests are the failed first load and the one after "Try again". A POST would have
    // made it three.
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/pos/dining-areas")).size() == 2)
        << "nothing sent";

    area->findChild<SwitchListTile*>(QStringLiteral("areaLetters"))->click();
    // A QPointer turns null when the dialog is deleted, which a plain pointer could not show. The
    // name hides the fixture's open function for the rest of this test.
    QPointer<QDialog> open = area;
    area->findChild<QPushButton*>(QStringLiteral("layoutSave"))->click();
    ASSERT_TRUE(waitUntil([&] { return open.isNull(); })) << "the dialog closes once saved";
    EXPECT_EQ(lastBody(QStringLiteral("/pos/dining-areas")),
        Json::parse(R"({"name":"Roof","floor":"1C","is_active":true})"));
    // A provider that is reloading may still hold its old value, so the wait also asks that
    // loading is over before it compares the sizes.
    ASSERT_TRUE(waitUntil([&] {
        const auto areas = session_.container.read(diningAreasProvider);
        return areas.hasValue() && !areas.isLoading() && areas.value().size() == areasBefore + 1;
    }));

    // A copy of the area, so it does not depend on the provider's list, which is replaced when the
    // table is saved.
    const DiningArea roof = session_.container.read(diningAreasProvider).value().last();
    QDialog* table = tab->openTableDialog(roof, std::nullopt);
    table->findChild<QLineEdit*>(QStringLiteral("tableName"))->setText(QStringLiteral("R1"));
    table->findChild<QLineEdit*>(QStringLiteral("tableSeats"))->setText(QStringLiteral("0"));
    // Zero seats leaves the dialog open, and the same one is filled in again below.
    table->findChild<QPushButton*>(QStringLiteral("layoutSave"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/pos/dining-tables")).isEmpty())
        << "0 seats sends nothing";

    // A table of one seat says so in its own form.
    table->findChild<QLineEdit*>(QStringLiteral("tableSeats"))->setText(QStringLiteral("1"));
    open = table;
    table->findChild<QPushButton*>(QStringLiteral("layoutSave"))->click();
    ASSERT_TRUE(waitUntil([&] { return open.isNull(); })) << "the dialog closes once saved";
    // Searches the widgets anew on each call, since a reload can replace the rows while the test
    // waits.
    const auto rowTexts = [&] {
        QStringList texts;
        for (const QWidget* row : tab->findChildren<QWidget*>()) {
            if (row->objectName().startsWith(u"layoutTable_")) {
                for (const QLabel* label : row->findChildren<QLabel*>()) {
                    texts << label->text();
                }
            }
        }
        return texts;
    };
    ASSERT_TRUE(waitUntil([&] { return rowTexts().contains(u"R1"); }));
    // The count of one must use the singular, "1 seat".
    EXPECT_TRUE(rowTexts().contains(u"1 seat - Active")) << rowTexts().join(u" | ").toStdString();
}

TEST_F(SettingsScreenTest, RolesShowWhyAPermissionIsHeldAndChangeItOnTheService)
{
    answer("/roles", sandbox::failureReply(404, 310, QStringLiteral("Not found.")));
    auto screen = open(QStringLiteral("/admin/settings/roles"));
    auto* tab = tabOf<RolesPermissionsTab>(*screen);
    ASSERT_TRUE(waitUntil([&] { return tab->loadError()->isVisible(); }));
    EXPECT_EQ(tab->loadError()->message(), u"The roles and permissions could not be loaded.\nNot found.");
    EXPECT_TRUE(tab->loadError()->retryButton()->isVisibleTo(tab));

    session_.sandbox.service().clearOverrides();
    tab->loadError()->retryButton()->click();
    // A switch for the permission exists just after the roles have loaded, so a pointer that is
    // not null marks the end of the load.
    ASSERT_TRUE(waitUntil([&] { return tab->permissionSwitch(QStringLiteral("reports.view")) != nullptr; }));
    EXPECT_EQ(tab->shownSlug(), u"super_admin");

    // The picker finds "manager" by a query in any case, with blanks around it.
    tab->roleField()->click();
    // The fake dialogs keep the opened sheet, so the test can work with it directly. The cast
    // fails if another kind of sheet was opened.
    auto* picker = qobject_cast<RolePickerSheet*>(dialogs_->openSheet());
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(picker->search(), QStringLiteral(" MANAG "));
    // The trimmed query leaves one row, which makes the front row below certain to be the manager.
    ASSERT_EQ(picker->rows().size(), 1);
    picker->rows().front()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->shownSlug() == u"manager"; }));

    SwitchListTile* reports = tab->permissionSwitch(QStringLiteral("reports.view"));
    EXPECT_TRUE(reports->isChecked());
    EXPECT_EQ(reports->subtitle(), u"reports.view - Default allowed");
    reports->click();
    // The switch is looked up again on each try, because the reloaded roles can replace the widget
    // clicked above. It may be null for a moment, so that is tested before the subtitle.
    ASSERT_TRUE(waitUntil([&] {
        SwitchListTile* shown = tab->permissionSwitch(QStringLiteral("reports.view"));
        return shown && shown->subtitle() == u"reports.view - Custom denied";
    }));
    EXPECT_EQ(lastBody(QStringLiteral("/roles/manager/permissions")),
        Json::parse(R"({"permissions":{"reports.view":false}})"));
    EXPECT_FALSE(tab->permissionSwitch(QStringLiteral("reports.view"))->isChecked());

    // Reset asks first; a no sends nothing.
    dialogs_->confirmAnswers = { false };
    tab->resetButton()->click();
    // The reset button is enabled before the click too, so the recorded confirmation is what shows
    // that the question was asked and answered.
    ASSERT_TRUE(
        waitUntil([&] { return dialogs_->confirmations.size() == 1 && tab->resetButton()->isEnabled(); }));
    // The question uses the role's display name, "Manager", and not its slug.
    EXPECT_EQ(dialogs_->confirmations[0].message, u"This removes all hotel-specific overrides for Manager.");
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/roles/manager/permissions/reset")).isEmpty());
}

TEST_F(SettingsScreenTest, ARoleListWithoutRolesSaysNoneAreSetUpWithoutRetry)
{
    // The reply is a success without data. This is a restaurant without roles and not a failed
    // load, so a second try would change nothing and Retry stays hidden.
    answer("/roles", sandbox::successReply(nullptr));
    auto screen = open(QStringLiteral("/admin/settings/roles"));
    auto* tab = tabOf<RolesPermissionsTab>(*screen);
    ASSERT_TRUE(waitUntil([&] { return tab->loadError()->isVisible(); }));
    EXPECT_EQ(tab->loadError()->message(), u"No roles are set up for this restaurant yet.");
    // Asks whether the button was hidden within the tab itself, whatever the state of the window
    // around it.
    EXPECT_FALSE(tab->loadError()->retryButton()->isVisibleTo(tab));
    EXPECT_FALSE(test::saveWidgetPng(screen.get(), u"roles_none_set_up"_qs).isEmpty());
}

// Each area of the Layouts tab names its floor and counts its tables in the
// selected language; pictured in Hindi and Tamil at 900 and 1920 px.
TEST_F(SettingsScreenTest, TheLayoutsTabDescribesEachAreaInTheSelectedLanguage)
{
    AppTheme(ThemeBrightness::light).apply(*qApp);
    // Finds English left over in a translated screen, such as "4 tables", "1 table" or "Floor ".
    const QRegularExpression english(u"\\d+ tables?\\b|Floor "_qs);
    for (const char* language : { "hi", "ta" }) {
        const AppTranslations texts { QString::fromLatin1(language) };
        // The language is set before the screen is built, so its texts are made in that language
        // from the start.
        shell_.setTexts(texts);
        // Builds the expected start of an area's line from the translated pattern, with {floor}
        // filled in as "Ground". The sample restaurant must have an area on that floor.
        const QString floor = texts.t("tables.floor", "-").replace(u"{floor}"_qs, u"Ground"_qs);
        for (const int width : { 900, 1920 }) {
            const QString shot
                = QStringLiteral("settings_layouts_%1_%2").arg(QString::fromLatin1(language)).arg(width);
            SCOPED_TRACE(shot.toStdString());
            // A new screen is built for each width, so no layout is carried over from the one
            // before.
            router_.go(RouteNames::settingsLayouts);
            auto screen = show(width, 900);
            auto* tab = tabOf<LayoutsTab>(*screen);
            ASSERT_TRUE(waitUntil([&] { return tab->addAreaButton()->isVisible(); }));
            QStringList described;
            for (const QLabel* label : tab->findChildren<QLabel*>()) {
                EXPECT_FALSE(label->text().contains(english)) << label->text().toStdString();
                if (label->text().startsWith(floor + u" - ")) {
                    described.append(label->text());
                }
            }
            // Without this, a list with no described areas would pass the language check above for
            // want of labels.
            EXPECT_FALSE(described.isEmpty());
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
            EXPECT_FALSE(test::saveWidgetPng(screen.get(), shot).isEmpty());
        }
    }
    // Puts the English texts back after the loop has left the shell in Tamil.
    shell_.setTexts(AppTranslations(u"en"_qs));
}

// With the line cut before the first load, each tab that loads says so in the
// user's language with Retry, and never in a developer's words.
TEST_F(SettingsScreenTest, ATabThatCouldNotLoadSaysSoInTheUsersLanguage)
{
    // Stops the service before a screen exists, so the loads fail for want of a connection and not
    // with an error reply.
    session_.sandbox.service().stop();
    AppTheme(ThemeBrightness::light).apply(*qApp);
    // The words match in upper or lower case and inside longer words too, so "deployed" is found
    // as well.
    const QRegularExpression developerWords(
        u"api|deploy|migration"_qs, QRegularExpression::CaseInsensitiveOption);
    for (const char* language : { "hi", "ta" }) {
        const AppTranslations texts { QString::fromLatin1(language) };
        shell_.setTexts(texts);
        // Two languages, four tabs and two widths make sixteen screens, each with its own trace
        // name and picture.
        for (const char* location : { "/admin/settings/store", "/admin/settings/invoices",
                 "/admin/settings/layouts", "/admin/settings/roles" }) {
            for (const int width : { 900, 1920 }) {
                // The first arg call fills two places in one pass and the second fills the width,
                // giving for example settings_cut_store_hi_900.
                const QString name
                    = QStringLiteral("settings_cut_%1_%2_%3")
                          .arg(QString::fromLatin1(location).section(u'/', -1), QString::fromLatin1(language))
                          .arg(width);
                SCOPED_TRACE(name.toStdString());
                router_.goToLocation(QString::fromLatin1(location));
                auto screen = show(width, 900);
                QLabel* failure = nullptr;
                ASSERT_TRUE(waitUntil([&] {
                    // The failure text is recognised by its line break, which separates the tab's
                    // own sentence from the reason. Searching this way avoids depending on how a
                    // tab builds its error view.
                    for (QLabel* label : screen->tabView()->findChildren<QLabel*>()) {
                        if (label->isVisible() && label->text().contains(u'\n')) {
                            failure = label;
                        }
                    }
                    return failure != nullptr;
                }));
                // Compares the end of the text with the translated connection message. The part
                // before it differs from tab to tab.
                EXPECT_TRUE(
                    failure->text().endsWith(translatedApiMessage(texts, api_messages::couldNotConnect())))
                    << failure->text().toStdString();
                EXPECT_FALSE(failure->text().contains(developerWords)) << failure->text().toStdString();
                // The tabs do not share one wording for the button, so either translated label
                // counts.
                const QString retry = texts.t("common.retry", "Retry");
                const QString tryAgain = texts.t("common.try_again", "Try again");
                bool retryShown = false;
                for (QPushButton* button : screen->tabView()->findChildren<QPushButton*>()) {
                    retryShown
                        |= button->isVisible() && (button->text() == retry || button->text() == tryAgain);
                }
                EXPECT_TRUE(retryShown);
                EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
                EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
            }
        }
    }
}

// Every tab wide and narrow in light, and wide in dark: every text shows
// whole and every control looks focused with the keyboard (saved as PNGs).
TEST_F(SettingsScreenTest, ScreenshotsOfEveryTab)
{
    // The narrow look is checked in light alone; the dark one repeats the wide width, so it
    // differs from the first look just in its theme.
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } looks[] = {
        { "wide", ThemeBrightness::light, 1280 },
        { "narrow", ThemeBrightness::light, 900 },
        { "dark", ThemeBrightness::dark, 1280 },
    };
    for (const auto& look : looks) {
        // The theme belongs to the whole application, so it is applied before the screens of this
        // look are built.
        AppTheme(look.brightness).apply(*qApp);
        // Takes the tabs from the same list as the navigation, so a tab added there is covered
        // here without a change to this test.
        for (const SettingsTabRow& row : settingsTabRows()) {
            router_.go(row.routeName);
            auto screen = show(look.width, 900);
            // An EXPECT and not an ASSERT, so one tab that fails to load does not keep the
            // remaining tabs from being checked and pictured.
            EXPECT_TRUE(test::waitUntilLoaded(screen.get())) << row.label << " " << look.name;
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList()) << row.label << " " << look.name;
            EXPECT_FALSE(test::saveWidgetPng(
                screen.get(), QStringLiteral("settings_%1_%2").arg(row.routeName, QLatin1String(look.name)))
                             .isEmpty());
        }
    }
}

} // namespace
} // namespace dovrenta
