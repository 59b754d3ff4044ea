// The order form and its sheets offscreen against the sandbox: a new order
// made offline, an edit, an edit of an order with a bill, an order gone
// meanwhile, the keyboard alone, and the looks of the form and its sheets.
#include "core/localization/app_localization_providers.h"
#include "features/catalogue/data/catalogue_repository.h"
#include "features/customers/data/customers_repository.h"
#include "features/orders/data/orders_repository.h"
#include "features/orders/presentation/catalogue_cart_sheet.h"
#include "features/orders/presentation/order_form_screen.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/presentation/customer_picker_sheets.h"
#include "features/pos/presentation/delivery_location_sheet.h"
#include "features/pos/presentation/pos_cart_lines.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "sync_fixture.h"
#include "unreadable_prices.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <string_view>
#include <utility>
#include <vector>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

// The admin whom SetUp signs in, so every test here works on this account's data.
const QString formAdminNumber = QStringLiteral("9847000002");
// An order the sandbox already holds. The edit test relies on its contents: Suresh Babu as
// customer, two lines worth ₹700 and ₹35 of tax, so a change to the sandbox data shows up there.
const QString seededOrder = QStringLiteral("e83c0d7b-f087-4ca2-a33e-071a5b1997f9");

// Each test runs on its own fixture object, so requests, snacks and orders counted in one test
// don't include those of another. The forms are opened by open(), filled through their real
// buttons and fields, and checked on three sides: the request sent, the records of the service and
// the orders stored locally.
class OrderFormScreenTest : public test::ThemedTest {
protected:
    // Signs in and pulls the catalogue and the orders while the service is up. The offline test
    // needs this order: it takes the service down before it opens the form, which then has only
    // what was stored here.
    void SetUp() override
    {
        // The theme is set on the application, not on a window, so it outlasts a test. Each test
        // therefore starts by putting the light one back.
        AppTheme(ThemeBrightness::light).apply(*qApp);
        f.signIn(formAdminNumber);
        runTask(f.session.container.read(catalogueRepositoryProvider)->syncCatalogue());
        runTask(f.session.container.read(ordersRepositoryProvider)->syncOrders());
    }

    // Gives a reference into the records the service itself works on. Writing through it changes
    // what the service answers next, but the local store learns of it only from another
    // syncOrders(). The first tenant is the one used throughout.
    sandbox::TenantRecords& records()
    {
        return f.session.sandbox.service().records().of(
            f.session.sandbox.service().store().tenants().front());
    }

    // A customer of the service with one saved location, stored locally.
    Customer seedCustomer(const QString& name)
    {
        const std::shared_ptr<CustomersRepository> customers
            = f.session.container.read(customersRepositoryProvider);
        Customer customer
            = runTask(customers->saveCustomer({ .name = name, .mobileNumber = u"9847012345"_qs }));
        // The location needs the id that saving the customer gave, so the customer goes first. The
        // saved location is then added to the returned object by hand, which lets a test read its
        // id as locations[0].id.
        customer.locations.append(runTask(customers->saveLocation({ .customerId = customer.id,
            .address = u"12 MG Road, Kochi"_qs,
            .label = u"Home"_qs,
            .isDefault = true,
            .latitude = 9.98,
            .longitude = 76.28 })));
        return customer;
    }

    // Opens the form at the route of `orderId` and hands its ownership to the caller. It waits for
    // the catalogue only, not for the order: a test that edits a stored order waits for isLoaded()
    // itself. An id that no stored order has gives an empty form for a new order.
    std::unique_ptr<OrderFormScreen> open(const QString& orderId, int width = 1280)
    {
        // The router moves first because the screen is built from its current route. The `from`
        // part names the list that the tests expect to be back on once a save is through.
        router_.goToLocation(u"/admin/orders/"_qs + orderId + u"/edit?from=adminOrders"_qs);
        auto screen = std::make_unique<OrderFormScreen>(shell_, router_.current());
        screen->resize(width, 900);
        screen->show();
        // QApplication::focusWidget() is null while no window is active, and the sheets and the
        // keyboard test depend on it, so the screen is made active here.
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        // The catalogue has arrived: the items button is on, unless the kitchen has the items.
        EXPECT_TRUE(waitUntil([&] {
            return itemsButton(screen.get())->isEnabled()
                || screen->findChild<QWidget*>(u"orderFormItemsCard"_qs)
                       ->findChild<QLabel*>(u"orderFormSectionSummary"_qs)
                       ->isVisible();
        }));
        return screen;
    }

    // The cards name their action button alike, so the search starts at the card: from the screen
    // it could find the button of another one. The button is looked up on each call and not kept.
    static QPushButton* itemsButton(QWidget* screen)
    {
        return screen->findChild<QWidget*>(u"orderFormItemsCard"_qs)
            ->findChild<QPushButton*>(u"orderFormSectionAction"_qs);
    }
    static QPushButton* locationButton(QWidget* screen)
    {
        return screen->findChild<QWidget*>(u"orderFormLocationCard"_qs)
            ->findChild<QPushButton*>(u"orderFormSectionAction"_qs);
    }

    // The sheet of type `Sheet` over `screen`, once it shows and has the keyboard.
    template <typename Sheet> Sheet* openedSheet(QWidget* screen)
    {
        // Set again on each round of the wait, so the result is what the last round found. On a
        // timeout the failure is recorded but the function still returns, possibly with null, and
        // the test goes on.
        Sheet* sheet = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // Qt leaves deferred deletes to the event loop. Running them here keeps findChild from
            // returning an earlier sheet of the same type that is only waiting to be deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            sheet = screen->findChild<Sheet*>();
            const ModalBottomSheet* holder = sheet ? ModalBottomSheet::holderOf(sheet) : nullptr;
            const QWidget* focused = QApplication::focusWidget();
            // The focus may sit on the holder itself or on a control inside it. Either way key
            // presses sent to the focus widget, such as the Escape that closes a sheet, go to the
            // sheet and not to the form behind it.
            return sheet && sheet->isVisible() && holder && focused
                && (focused == holder || holder->isAncestorOf(focused));
        }));
        return sheet;
    }
    // Searches the cart sheet for Paneer Tikka; true once its rows are the
    // item's two portions, Full first.
    static bool searchedPaneerTikka(CatalogueCartSheet* cart)
    {
        cart->searchField()->setText(u"paneer tikka"_qs);
        // The rows change some time after the text is set, so this waits for them. Only the part
        // of a subtitle before the first " - " counts: one that starts "Full - " gives "Full". The
        // whole list has to match, so rows still there from before the search keep the wait going.
        return waitUntil([&] {
            QStringList rows;
            for (const QLabel* subtitle : cart->findChildren<QLabel*>(u"cartRowSubtitle"_qs)) {
                rows.append(subtitle->text().section(u" - "_qs, 0, 0));
            }
            return rows == QStringList { u"Full"_qs, u"Half"_qs };
        });
    }
    // Pending deletes run first, since a sheet handed to deleteLater() remains a child of the
    // screen until then and would count as open.
    static bool sheetClosed(QWidget* screen)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return screen->findChild<ModalBottomSheet*>() == nullptr;
    }

    // The first customer of the picker and, in the cart, Paneer Tikka in both portions.
    void fillWithClicks(OrderFormScreen* screen)
    {
        // This button is on a form without a customer; a form that has one offers
        // orderFormChangeCustomer instead. The ASSERT macros need a function that returns void,
        // and a failed one leaves only this helper: the calling test runs on with a form that is
        // partly filled.
        screen->findChild<QPushButton*>(u"orderFormSelectCustomer"_qs)->click();
        auto* picker = openedSheet<CustomerPickerSheet>(screen);
        ASSERT_TRUE(waitUntil([&] { return picker->list()->model()->rowCount() > 0; }));
        // Emits the picker's own signal for row 0 in place of a click on the list. The wait above
        // makes sure that row exists.
        Q_EMIT picker->picked(0);
        ASSERT_TRUE(waitUntil([&] { return sheetClosed(screen); }));
        itemsButton(screen)->click();
        auto* cart = openedSheet<CatalogueCartSheet>(screen);
        ASSERT_TRUE(searchedPaneerTikka(cart));
        // findChild returns the first match, the button of the Full row. Once Full is in the cart
        // its row has a stepper instead, so the same search further down finds the button of Half.
        cart->findChild<QPushButton*>(u"cartRowAdd"_qs)->click(); // Full
        ASSERT_TRUE(waitUntil([&] { return cart->findChild<QAbstractButton*>(u"posStepperPlus"_qs); }));
        cart->findChild<QAbstractButton*>(u"posStepperPlus"_qs)->click();
        // Full x 2: its minus no longer removes it.
        ASSERT_TRUE(waitUntil([&] { return !cart->findChild<PosQuantityStepper*>()->removes(); }));
        cart->findChild<QPushButton*>(u"cartRowAdd"_qs)->click(); // Half
        // Two steppers mean that both portions are in the cart. Using the cart before that could
        // hand the form a single line.
        ASSERT_TRUE(waitUntil([&] { return cart->findChildren<PosQuantityStepper*>().size() == 2; }));
        cart->useButton()->click();
        ASSERT_TRUE(waitUntil([&] { return sheetClosed(screen); }));
    }

    // A route without a name gives an empty string, which equals none of the route names the tests
    // wait for.
    QString currentRoute() const { return router_.current().routeName().value_or(QString()); }
    // The messages shown since the test began, or since `shown` was last cleared, without their
    // kind. Most tests therefore look for one message with contains() and don't compare the whole
    // list.
    QStringList snackTexts() const
    {
        QStringList texts;
        for (const auto& [kind, message] : f.session.feedback.shown) {
            texts.append(message);
        }
        return texts;
    }
    // The top-level keys of a request's JSON body, in their order.
    static QStringList bodyKeys(const sandbox::SandboxRequest& request)
    {
        // The keys come in the order in which Json holds them. The edit test compares them with a
        // list that is not alphabetical, so it also depends on Json keeping the order of
        // insertion.
        QStringList keys;
        const Json body = Json::parse(request.body.toStdString());
        for (const auto& [key, value] : body.items()) {
            keys.append(QString::fromStdString(key));
        }
        return keys;
    }

    // Declared before the router and the shell because both are built from its container. Members
    // are destroyed in reverse order, so the container also outlives them.
    test::SyncFixture f { { activeTranslationsProvider.overrideWith(
        [](Ref& ref) { return ref.watch(test::testTextsProvider); }) } };
    AppRouter router_ { test::guardOver(f.session.container) };
    test::FakeShellServices shell_ { f.session.container, router_ };
};

// Builds the cart sheet alone, without the form, over a catalogue of one dish, for each language
// and each unreadable price. The dish must still be listed, with the words for an unknown price,
// and its Add button must answer with a message and leave the cart empty.
TEST_F(OrderFormScreenTest, TheCartListsADishOfUnknownPriceInEveryLanguageAndRefusesToAddIt)
{
    for (const char* code : { "en", "ml", "hi", "ta", "bn" }) {
        const AppTranslations texts { QString::fromLatin1(code) };
        const QString unknown = texts.t("catalogue.price.unknown", "Price unknown");
        // A language without this text would fall back to the English words. So the text has to
        // equal "Price unknown" for "en" and has to differ from it for the other four.
        EXPECT_EQ(unknown == u"Price unknown", std::string_view(code) == "en") << code;
        for (const test::UnreadablePrice& c : test::unreadablePrices) {
            SCOPED_TRACE(std::string(code) + ' ' + c.what);
            const QList<CatalogSection> sections { { CatalogCategory { u"mains"_qs, u"Mains"_qs },
                { CatalogItem::fromJson(test::vegThaliAt(c.price)) } } };
            CatalogueCartSheet sheet(texts, sections, {}, [](const QList<OrderLineItem>&) {});
            sheet.show();
            EXPECT_TRUE(sheet.findChild<QLabel*>(u"cartRowSubtitle"_qs)->text().contains(unknown));
            // Cleared on each round, so the comparison below covers only this press and also fails
            // if the press shows two messages.
            f.session.feedback.shown.clear();
            sheet.findChild<QPushButton*>(u"cartRowAdd"_qs)->click();
            EXPECT_EQ(snackTexts(),
                QStringList { texts
                                  .t("catalogue.price.unusable",
                                      "{dish} has no usable price: set its price in Catalogue.")
                                  .replace(u"{dish}"_qs, u"Veg Thali"_qs) });
            EXPECT_FALSE(sheet.useButton()->isEnabled()) << "nothing reached the cart";
            // A row gets its stepper once its dish is in the cart, so no plus button is a second
            // sign that the press added nothing.
            EXPECT_EQ(sheet.findChild<QAbstractButton*>(u"posStepperPlus"_qs), nullptr);
        }
    }
}

// Follows an order from the form through the local store and the queue to the service. Offline,
// the save stores a row with an id and a number of its own; the replay sends it, and the local row
// then has to go over to the service's id without leaving a second one behind.
TEST_F(OrderFormScreenTest, ANewOrderMadeOfflineGetsATemporaryNumberAndBecomesOneOrderAfterReplay)
{
    const Customer asha = seedCustomer(u"Asha Menon"_qs);
    const std::size_t ordersBefore = records().orders.size();
    // Only now, after the customer is saved: the sent order is checked for the customer and
    // location ids, which seedCustomer() takes from the service.
    f.takeServiceDown();
    auto screen = open(u"not-stored-yet"_qs);
    fillWithClicks(screen.get());
    // No payment type is chosen with the amount. The check for cash further down is on what the
    // form takes by itself.
    screen->paidAmountField()->setText(u"100"_qs);
    screen->saveButton()->click();
    // Leaving for the order list is the sign that the save is done; the local store is read only
    // after it.
    ASSERT_TRUE(waitUntil([&] { return currentRoute() == RouteNames::adminOrders; }));
    EXPECT_TRUE(snackTexts().contains(u"Order saved."_qs));

    // Asks the provider again on each call, so the wait at the end of the test sees the row
    // change.
    const auto localOrders = [&] { return runTask(f.session.container.future(offlineOrdersProvider)); };
    std::optional<DeliveryOrder> made;
    for (const DeliveryOrder& order : localOrders()) {
        // An id that starts with "order_" marks a row made on this device; the last one found is
        // taken. After the replay no row may have such an id.
        if (order.id.startsWith(u"order_"_qs)) {
            made = order;
        }
    }
    ASSERT_TRUE(made.has_value());
    // The temporary number is "TD-", eight digits, a dash and at least one more digit.
    EXPECT_TRUE(QRegularExpression(u"^TD-\\d{8}-\\d+$"_qs).match(made->orderNumber).hasMatch())
        << made->orderNumber.toStdString();
    EXPECT_EQ(made->orderAmount, 620.0); // 2 x 240 + 140
    EXPECT_EQ(made->paymentType, PaymentType::cash);

    f.bringServiceBack();
    runTask(f.queue()->replay(f.owner(), true));
    ASSERT_EQ(records().orders.size(), ordersBefore + 1) << "one order after the replay";
    // The order just added is the last in the service's list. The size check before it makes sure
    // there is one, and exactly one more than at the start.
    const Json& sent = records().orders.back();
    EXPECT_EQ(json::readText(sent, "customer_id"), asha.id);
    EXPECT_EQ(json::readText(sent, "customer_location_id"), asha.locations[0].id);
    EXPECT_EQ(json::readText(sent, "delivery_address"), u"12 MG Road, Kochi"_qs);
    EXPECT_EQ(json::readText(sent, "order_type"), u"eat_in"_qs);
    EXPECT_EQ(json::find(sent, "items")->size(), 2u);
    // The temporary row has taken the service's id.
    EXPECT_TRUE(waitUntil([&] {
        // Both counts matter: a temporary row left over and a service row stored twice would each
        // show the user the same order two times.
        qsizetype temporary = 0;
        qsizetype service = 0;
        for (const DeliveryOrder& order : localOrders()) {
            temporary += order.id.startsWith(u"order_"_qs) ? 1 : 0;
            service += order.id == json::readText(sent, "id") ? 1 : 0;
        }
        return temporary == 0 && service == 1;
    }));
}

// Changes the bill number, the paid amount, the payment type, the source and the status of a
// stored order, then checks that one PUT carries them with its keys in a fixed order.
TEST_F(OrderFormScreenTest, AnEditSendsOnePutWithTheBodyKeysInOrder)
{
    auto screen = open(seededOrder);
    ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
    // The keyboard starts on the first control, also when the order filled the form after it was shown.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), u"orderFormChangeCustomer"_qs);
    EXPECT_EQ(screen->customer()->name, u"Suresh Babu"_qs);
    EXPECT_EQ(screen->lines().size(), 2);
    // ₹700 of lines and the ₹35 of tax the order carries.
    const QLabel* charges = screen->findChild<QLabel*>(u"orderFormCharges"_qs);
    ASSERT_NE(charges, nullptr);
    EXPECT_EQ(charges->text(), u"₹35"_qs);
    EXPECT_EQ(screen->findChild<QLabel*>(u"orderFormTotal"_qs)->text(), u"₹735"_qs);
    // The spaces around the number are deliberate: the body has to carry "B-17" without them.
    screen->billNumberField()->setText(u" B-17 "_qs);
    // Paid in full, tax included.
    screen->paidAmountField()->setText(u"735"_qs);
    screen->paymentTypeBox()->setCurrentIndex(1);
    // QComboBox emits activated() only when a user picks an entry, not on setCurrentIndex(). The
    // test emits it by hand, here and for the two boxes below, so that the form takes the entry as
    // the user's choice.
    Q_EMIT screen->paymentTypeBox()->activated(1);
    // A source and a status chosen anew go too.
    screen->sourceBox()->setCurrentIndex(1);
    Q_EMIT screen->sourceBox()->activated(1);
    screen->statusBox()->setCurrentIndex(1);
    Q_EMIT screen->statusBox()->activated(1);
    // A double press saves once.
    screen->saveButton()->click();
    // Pressed again before the first save is over. The count of requests below must still be one.
    screen->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return currentRoute() == RouteNames::adminOrders; }));

    const QList<sandbox::SandboxRequest> sent = f.session.sandbox.requestsTo(u"/orders/"_qs + seededOrder);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, u"PUT"_qs);
    // The loaded customer has no id of its own and the location is the order's own.
    EXPECT_EQ(bodyKeys(sent[0]),
        (QStringList { u"customer_name"_qs, u"customer_phone"_qs, u"delivery_address"_qs, u"order_amount"_qs,
            u"paid_amount"_qs, u"items"_qs, u"order_source"_qs, u"order_type"_qs, u"status"_qs,
            u"payment_type"_qs, u"bill_number"_qs, u"google_maps_link"_qs, u"latitude"_qs, u"longitude"_qs,
            u"order_notes"_qs }));
    const Json body = Json::parse(sent[0].body.toStdString());
    EXPECT_EQ(json::readText(body, "bill_number"), u"B-17"_qs);
    EXPECT_EQ(json::readText(body, "payment_type"), u"online"_qs);
    // The amount sent is the total with tax, 700 + 35 = 735, and not the sum of the lines.
    EXPECT_EQ(body["order_amount"], 735.0);
    EXPECT_EQ(body["paid_amount"], 735.0);
    EXPECT_EQ(json::readText(body, "order_source"), u"walk_in"_qs);
    EXPECT_EQ(json::readText(body, "status"), u"preparing"_qs);
    EXPECT_TRUE(snackTexts().contains(u"Order saved."_qs));
}

// A save that changes nothing keeps the order as it is: a paid amount to the
// paisa, and the status and source of an order taken at the POS, which the
// form does not offer; the lines of that order, which its kitchen has, are
// not edited here and say where they are.
TEST_F(OrderFormScreenTest, AnUntouchedSaveKeepsThePaiseTheStatusTheSourceAndTheKitchenLines)
{
    // Changed in the service's records, not in the form. The syncOrders() below brings it to the
    // local store together with the new POS order, before either one is opened.
    for (Json& order : records().orders) {
        if (json::readText(order, "id") == seededOrder) {
            order["paid_amount"] = 20.5;
            order["payment_type"] = "cash";
        }
    }
    const std::shared_ptr<PosRepository> pos = f.session.container.read(posRepositoryProvider);
    const PosOrder atThePos = runTask(pos->createOrder(PosOrderRequest { .orderType = PosOrderType::takeaway,
        .items = { PosCartItem { .name = u"Meals"_qs, .unitPrice = 200, .quantity = 1 } },
        .customerName = u"Asha Menon"_qs,
        .customerPhone = u"9847012345"_qs }));
    runTask(f.session.container.read(ordersRepositoryProvider)->syncOrders());
    sandbox::TenantPos& till
        = f.session.sandbox.service().pos().of(f.session.sandbox.service().store().tenants().front());
    // A copy, not a reference: it has to keep the state from before the save. The reference taken
    // after the save shows the record as it is then, and the two are compared.
    const Json posOrderBefore = *till.find(till.orders, atThePos.id);

    {
        // The inner block destroys this screen before the next one opens, so two forms are never
        // active at once.
        auto screen = open(seededOrder);
        ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
        // The field shows both decimals of 20.5. If it rounded to whole rupees, a save without any
        // change would send 20 or 21 as the paid amount.
        EXPECT_EQ(screen->paidAmountField()->text(), u"20.50"_qs);
        EXPECT_TRUE(itemsButton(screen.get())->isEnabled());
        screen->saveButton()->click();
        ASSERT_TRUE(waitUntil([&] { return currentRoute() == RouteNames::adminOrders; }));
        const QList<sandbox::SandboxRequest> sent
            = f.session.sandbox.requestsTo(u"/orders/"_qs + seededOrder);
        ASSERT_EQ(sent.size(), 1);
        const Json body = Json::parse(sent[0].body.toStdString());
        EXPECT_EQ(body["paid_amount"], 20.5);
        // Absent, not merely unchanged: a key that is not in the body can't overwrite a status or
        // a source that the form has no entry for.
        EXPECT_FALSE(body.contains("status"));
        EXPECT_FALSE(body.contains("order_source"));
    }

    for (const char* language : { "en", "ta" }) {
        SCOPED_TRACE(language);
        // Set before the form opens, so it is built in this language from the start.
        shell_.setTexts(AppTranslations(QString::fromLatin1(language)));
        auto screen = open(atThePos.id, 900);
        ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
        const QLabel* note = screen->findChild<QWidget*>(u"orderFormItemsCard"_qs)
                                 ->findChild<QLabel*>(u"orderFormSectionSummary"_qs);
        ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
        EXPECT_EQ(note->text(),
            AppTranslations(QString::fromLatin1(language))
                .t("orders.items.changed_at_pos",
                    "These items are in the kitchen: change them at the POS with Update KOT."));
        EXPECT_FALSE(itemsButton(screen.get())->isEnabled());
        // layoutFaults measures once the layouts stand still; the picture is taken after it.
        EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
        EXPECT_FALSE(test::saveWidgetPng(screen.get(), u"order_form_pos_order_"_qs + QLatin1String(language))
                         .isEmpty());
    }
    shell_.setTexts(AppTranslations(u"en"_qs));
    auto screen = open(atThePos.id);
    ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
    screen->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return currentRoute() == RouteNames::adminOrders; }));
    const QList<sandbox::SandboxRequest> sent = f.session.sandbox.requestsTo(u"/orders/"_qs + atThePos.id);
    // The forms opened in the loop were only looked at, so the one request to this order comes
    // from the save just made.
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent[0].body.toStdString());
    EXPECT_FALSE(body.contains("status"));
    EXPECT_FALSE(body.contains("order_source"));
    const Json& posOrder = *till.find(till.orders, atThePos.id);
    EXPECT_EQ(posOrder["status"], posOrderBefore["status"]);
    EXPECT_EQ(posOrder["order_source"], posOrderBefore["order_source"]);
    EXPECT_EQ(posOrder["items"], posOrderBefore["items"]);
    EXPECT_EQ(posOrder["kitchen_tickets"], posOrderBefore["kitchen_tickets"]);
    const std::optional<DeliveryOrder> stored
        = runTask(f.session.container.read(ordersRepositoryProvider)->storedOrder(atThePos.id));
    ASSERT_TRUE(stored.has_value());
    // value(0) gives an empty item if no lines are stored, so a lost line fails the comparison and
    // doesn't crash the test.
    EXPECT_EQ(stored->items.value(0).kitchenStatus, u"sent"_qs);
}

// An order whose bill holds its money: the form prices its lines as the bill
// does and takes no paid amount or payment type; the edit reaches the bill.
TEST_F(OrderFormScreenTest, AnOrderWithABillIsPricedAsItsBillAndLeavesItsPaymentsToIt)
{
    // The takeaway's lines of 340 with 5% tax: 357, paid in full in cash; its
    // new bill carries what was paid.
    const QString takeaway = u"d784d29a-5ddf-4864-ad13-93faf33a39c5"_qs;
    const std::shared_ptr<PosRepository> pos = f.session.container.read(posRepositoryProvider);
    // The lines of 340 and 5% tax of 17 make 357. The checks on both totals stop the test here if
    // the sandbox's order differs, since all later amounts build on it.
    const PosBill bill = runTask(pos->billLinkedOrder(takeaway));
    ASSERT_EQ(bill.grandTotal, 357);
    ASSERT_EQ(bill.paidTotal, 357);

    for (const auto& [language, width] : std::vector<std::pair<const char*, int>> {
             { "en", 900 }, { "en", 1280 }, { "bn", 900 }, { "hi", 900 }, { "ml", 900 }, { "ta", 900 } }) {
        SCOPED_TRACE(std::string(language) + ' ' + std::to_string(width));
        shell_.setTexts(AppTranslations(QString::fromLatin1(language)));
        auto screen = open(takeaway, width);
        ASSERT_TRUE(waitUntil(
            [&] { return screen->isLoaded() && !screen->paidAmountRow()->isVisibleTo(screen.get()); }));
        // setChecked() opens the details whatever state they start in, where a click would close
        // them if they were open.
        screen->findChild<QPushButton*>(u"orderFormAdvancedToggle"_qs)->setChecked(true);
        const QLabel* note = screen->findChild<QLabel*>(u"orderFormPaymentsOnBill"_qs);
        EXPECT_TRUE(note->isVisible());
        // English is compared with the sentence written out, the other languages with their own
        // translation after the bill number is put in. The empty fallback makes a language that
        // lacks the text fail, because the note can't be empty as well.
        EXPECT_EQ(note->text(),
            language == std::string_view("en")
                ? u"Payments of this order are taken and changed on its bill "_qs + bill.billNumber + u"."_qs
                : AppTranslations(QString::fromLatin1(language))
                      .t("orders.payments_on_bill", "")
                      .replace(u"{bill}"_qs, bill.billNumber));
        EXPECT_FALSE(screen->paymentTypeRow()->isVisible());
        EXPECT_TRUE(waitUntil(
            [&] { return screen->findChild<QLabel*>(u"orderFormTotal"_qs)->text() == u"₹357"_qs; }));
        // layoutFaults measures once the layouts stand still; the picture is taken after it.
        EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
        EXPECT_FALSE(test::saveWidgetPng(
            screen.get(), u"order_form_billed_"_qs + QLatin1String(language) + u'_' + QString::number(width))
                         .isEmpty());
    }
    shell_.setTexts(AppTranslations(u"en"_qs));

    auto screen = open(takeaway);
    ASSERT_TRUE(
        waitUntil([&] { return screen->isLoaded() && !screen->paidAmountRow()->isVisibleTo(screen.get()); }));
    itemsButton(screen.get())->click();
    auto* cart = openedSheet<CatalogueCartSheet>(screen.get());
    ASSERT_TRUE(searchedPaneerTikka(cart));
    // Adds to the two lines' 340 that the order already has: 340 + 240 = 580, and 5% of it is 29,
    // which makes 609.
    cart->findChild<QPushButton*>(u"cartRowAdd"_qs)->click(); // Full, 240
    ASSERT_TRUE(waitUntil([&] { return cart->useButton()->isEnabled(); }));
    cart->useButton()->click();
    ASSERT_TRUE(waitUntil([&] { return sheetClosed(screen.get()); }));
    // 580 and its tax of 29, as the bill prices it (not 580 and the 17 the order carried).
    EXPECT_EQ(screen->findChild<QLabel*>(u"orderFormCharges"_qs)->text(), u"₹29"_qs);
    EXPECT_EQ(screen->findChild<QLabel*>(u"orderFormTotal"_qs)->text(), u"₹609"_qs);
    screen->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return currentRoute() == RouteNames::adminOrders; }))
        << snackTexts().join(u" | "_qs).toStdString();

    const QList<sandbox::SandboxRequest> sent = f.session.sandbox.requestsTo(u"/orders/"_qs + takeaway);
    ASSERT_EQ(sent.size(), 1);
    const QStringList keys = bodyKeys(sent[0]);
    EXPECT_FALSE(keys.contains(u"paid_amount"_qs));
    EXPECT_FALSE(keys.contains(u"payment_type"_qs));
    // The body leaves out what was paid, since that is the bill's, but it does carry the new
    // amount with tax.
    EXPECT_EQ(Json::parse(sent[0].body.toStdString())["order_amount"], 609.0);
    const QList<PosBill> bills = runTask(pos->orderBills(takeaway));
    ASSERT_EQ(bills.size(), 1);
    // The edit changes the bill that exists and makes no second one. What was paid stays at 357,
    // so 609 - 357 = 252 is now due.
    EXPECT_EQ(bills[0].grandTotal, 609);
    EXPECT_EQ(bills[0].paidTotal, 357);
    EXPECT_EQ(bills[0].balanceDue, 252);
    const std::optional<DeliveryOrder> stored
        = runTask(f.session.container.read(ordersRepositoryProvider)->storedOrder(takeaway));
    ASSERT_TRUE(stored.has_value());
    // The local row agrees with the bill, also in the paid amount, although the request said
    // nothing about it.
    EXPECT_EQ(stored->orderAmount, 609);
    EXPECT_EQ(stored->paidAmount, 357);
}

// A takeaway has nowhere to be delivered, so the form must not ask for an address before it saves.
// If a save is refused, the snacks added to the failure say why.
TEST_F(OrderFormScreenTest, ATakeawayWithoutAnAddressIsSaved)
{
    const QString takeaway = u"d784d29a-5ddf-4864-ad13-93faf33a39c5"_qs;
    auto screen = open(takeaway);
    ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
    screen->billNumberField()->setText(u"T-9"_qs);
    screen->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return currentRoute() == RouteNames::adminOrders; }))
        << snackTexts().join(u" | "_qs).toStdString();

    const QList<sandbox::SandboxRequest> sent = f.session.sandbox.requestsTo(u"/orders/"_qs + takeaway);
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent[0].body.toStdString());
    EXPECT_EQ(json::readText(body, "bill_number"), u"T-9"_qs);
    EXPECT_EQ(json::readText(body, "order_type"), u"takeaway"_qs);
    EXPECT_TRUE(snackTexts().contains(u"Order saved."_qs));
}

// The order is deleted at the service while its form is open, and a pull takes it out of the local
// list. The save must then say so and stay on the form; it must neither update the order nor
// create it again.
TEST_F(OrderFormScreenTest, AnOrderGoneMeanwhileIsNotFoundAndNothingIsSent)
{
    auto screen = open(seededOrder);
    ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
    // A reference to the live list, so the sizes read from it later include anything the save
    // might add.
    Json& orders = records().orders;
    for (auto it = orders.begin(); it != orders.end(); ++it) {
        if (json::readText(*it, "id") == seededOrder) {
            orders.erase(it);
            // Erasing makes the iterator invalid, so the loop has to end here and must not step
            // on.
            break;
        }
    }
    runTask(f.session.container.read(ordersRepositoryProvider)->syncOrders());
    // The form's list follows the pull.
    ASSERT_TRUE(waitUntil([&] {
        for (const DeliveryOrder& order : runTask(f.session.container.future(offlineOrdersProvider))) {
            if (order.id == seededOrder) {
                return false;
            }
        }
        return true;
    }));
    const std::size_t ordersBefore = orders.size();
    screen->saveButton()->click();
    // The save has run to its end.
    ASSERT_TRUE(
        waitUntil([&] { return snackTexts().contains(u"Order not found."_qs) && !screen->isBusy(); }));
    // Still on the form: a refused save doesn't go back to the list as a good one does.
    EXPECT_EQ(currentRoute(), RouteNames::adminOrderEdit);
    EXPECT_TRUE(f.session.sandbox.requestsTo(u"/orders/"_qs + seededOrder).isEmpty());
    // A POST to this path would have made the deleted order anew. The pulls read the list from the
    // same path, so GET requests are expected here.
    for (const sandbox::SandboxRequest& request : f.session.sandbox.requestsTo(u"/orders"_qs)) {
        EXPECT_EQ(request.method, u"GET"_qs);
    }
    EXPECT_EQ(orders.size(), ordersBefore);
    EXPECT_FALSE(snackTexts().contains(u"Order saved."_qs));
}

// Fills and saves a new order with key presses alone. It also checks where the focus lands after
// each sheet closes: customer, then location, then items, with no Tab in between.
TEST_F(OrderFormScreenTest, TheKeyboardAloneTakesCustomerLocationTwoPortionsAndPaidAmountToSave)
{
    const Customer asha = seedCustomer(u"Asha Menon"_qs);
    auto screen = open(u"new-by-keyboard"_qs);
    // Looked up on every call because almost each key press moves the focus. A press needs a
    // widget that has it, which is why the steps below wait for the right control first.
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto focusedName = [&] { return focused() ? focused()->objectName() : QString(); };
    const auto press = [&](Qt::Key key) { QTest::keyClick(focused(), key); };
    // Tab until the control named `name` has the keyboard (in at most 40 steps).
    const auto tabTo = [&](const QString& name) {
        // Tab goes round the controls without end, so the limit stops the search when the control
        // is missing or can't take the focus.
        for (int step = 0; step < 40 && focusedName() != name; ++step) {
            press(Qt::Key_Tab);
        }
        return focusedName() == name;
    };
    ASSERT_TRUE(waitUntil([&] { return focusedName() == u"orderFormSelectCustomer"_qs; }));

    press(Qt::Key_Return);
    auto* picker = openedSheet<CustomerPickerSheet>(screen.get());
    ASSERT_TRUE(waitUntil([&] { return focused() == picker->searchField(); }));
    QTest::keyClicks(focused(), u"asha"_qs);
    ASSERT_TRUE(waitUntil([&] { return picker->list()->model()->rowCount() == 1; }));
    // Tab moves from the search field to the list, Home goes to its first row and Return picks it.
    press(Qt::Key_Tab);
    press(Qt::Key_Home);
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheetClosed(screen.get()); }));
    ASSERT_EQ(screen->customer()->id, asha.id);

    // A one-time location instead of the saved one.
    ASSERT_TRUE(waitUntil([&] { return focused() == locationButton(screen.get()); }));
    press(Qt::Key_Return);
    // The sheet itself is not needed, only the wait until it is open and has the keyboard.
    openedSheet<DeliveryLocationSheet>(screen.get());
    ASSERT_TRUE(waitUntil([&] { return focusedName() == u"deliveryLocationAddress"_qs; }))
        << focusedName().toStdString();
    QTest::keyClicks(focused(), u"4 Beach Road"_qs);
    ASSERT_TRUE(tabTo(u"deliveryLocationSaveForLater"_qs));
    press(Qt::Key_Space); // used for this order only
    ASSERT_TRUE(tabTo(u"deliveryLocationUse"_qs));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheetClosed(screen.get()); }));

    ASSERT_TRUE(waitUntil([&] { return focused() == itemsButton(screen.get()); }));
    press(Qt::Key_Return);
    auto* cart = openedSheet<CatalogueCartSheet>(screen.get());
    ASSERT_TRUE(waitUntil([&] { return focused() == cart->searchField(); }));
    QTest::keyClicks(focused(), u"Paneer Tikka"_qs);
    // The sheet's rows are drawn anew on each step and shown from a queued
    // call: the keyboard moves on from a control once that control shows.
    const auto hasKeyboard = [&](const QString& name) {
        return waitUntil([&] { return focusedName() == name && focused()->isVisible(); });
    };
    // Return in the search field only moves the keyboard to the Add button of the first row; it is
    // the next press that adds the dish.
    press(Qt::Key_Return); // the first row: Full
    ASSERT_TRUE(hasKeyboard(u"cartRowAdd"_qs)) << focusedName().toStdString();
    press(Qt::Key_Return); // 1
    ASSERT_TRUE(hasKeyboard(u"posStepperPlus"_qs)) << focusedName().toStdString();
    press(Qt::Key_Return); // 2
    // The focus was on a plus button before this press too, so hasKeyboard() alone could pass on
    // the old row. Waiting until the minus no longer removes the line makes sure the quantity is 2
    // before Tab is pressed.
    ASSERT_TRUE(waitUntil([&] { return !cart->findChild<PosQuantityStepper*>()->removes(); }));
    ASSERT_TRUE(hasKeyboard(u"posStepperPlus"_qs)) << focusedName().toStdString();
    press(Qt::Key_Tab); // Half
    ASSERT_TRUE(hasKeyboard(u"cartRowAdd"_qs)) << focusedName().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return cart->findChildren<PosQuantityStepper*>().size() == 2; }));
    ASSERT_TRUE(hasKeyboard(u"posStepperPlus"_qs)) << focusedName().toStdString();
    ASSERT_TRUE(tabTo(u"catalogueCartUse"_qs));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sheetClosed(screen.get()); }));
    ASSERT_EQ(screen->lines().size(), 2);

    ASSERT_TRUE(tabTo(u"orderFormAdvancedToggle"_qs));
    press(Qt::Key_Space);
    ASSERT_TRUE(tabTo(u"orderFormPaidAmount"_qs));
    QTest::keyClicks(focused(), u"620"_qs);
    ASSERT_TRUE(tabTo(u"orderFormSave"_qs));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return currentRoute() == RouteNames::adminOrders; }));

    const Json& sent = records().orders.back();
    EXPECT_EQ(json::readText(sent, "customer_id"), asha.id);
    // Null means the key is not in the record: the typed address was for this order only, so there
    // is no saved location to point to.
    EXPECT_EQ(json::find(sent, "customer_location_id"), nullptr) << "a one-time location";
    EXPECT_EQ(json::readText(sent, "delivery_address"), u"4 Beach Road"_qs);
    EXPECT_EQ(json::readText(sent, "payment_type"), u"cash"_qs);
    EXPECT_EQ(sent["paid_amount"], 620.0);
    QStringList lines;
    for (const Json& item : *json::find(sent, "items")) {
        // Gives one text for each line, such as "Full x2", so that a single comparison checks
        // portion, quantity and order.
        lines.append(
            json::readText(item, "portion_name") + u" x"_qs + QString::number(item["quantity"].get<int>()));
    }
    EXPECT_EQ(lines, (QStringList { u"Full x2"_qs, u"Half x1"_qs }));
}

// Takes a picture of the form and of each sheet over it in five looks and lets layoutFaults()
// check each for layout faults. Malayalam and Tamil use the narrow width of 900, where long words
// have the least room.
TEST_F(OrderFormScreenTest, TheFormAndItsSheetsFitWideNarrowDarkAndInMalayalamAndTamil)
{
    seedCustomer(u"Asha Menon"_qs);
    struct Look {
        const char* name;
        ThemeBrightness brightness;
        const char* language;
        int width;
    };
    for (const Look look : { Look { "wide", ThemeBrightness::light, "en", 1280 },
             Look { "narrow", ThemeBrightness::light, "en", 900 },
             Look { "dark", ThemeBrightness::dark, "en", 1280 },
             Look { "ml", ThemeBrightness::light, "ml", 900 },
             Look { "ta", ThemeBrightness::light, "ta", 900 } }) {
        SCOPED_TRACE(look.name);
        // Theme and language are both set before the form is built, so each look starts with a new
        // screen.
        AppTheme(look.brightness).apply(*qApp);
        shell_.setTexts(AppTranslations(QString::fromLatin1(look.language)));
        auto screen = open(seededOrder, look.width);
        ASSERT_TRUE(waitUntil([&] { return screen->isLoaded(); }));
        // The advanced details open, with the payment type of a paid amount.
        screen->findChild<QPushButton*>(u"orderFormAdvancedToggle"_qs)->click();
        screen->paidAmountField()->setText(u"100"_qs);
        EXPECT_TRUE(screen->paymentTypeBox()->isVisible());
        // The picture comes before layoutFaults() here, so the layouts have to come to rest first.
        test::settleLayouts();
        const QString name = u"order_form_"_qs + QString::fromLatin1(look.name);
        EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
        EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());

        // Each sheet over the form.
        const auto shoot = [&](const char* sheet, QWidget* content) {
            test::settleLayouts();
            EXPECT_FALSE(test::saveWidgetPng(screen.get(), name + u'_' + QLatin1String(sheet)).isEmpty());
            EXPECT_EQ(test::layoutFaults(content), QStringList()) << sheet;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([&] { return sheetClosed(screen.get()); })) << sheet;
        };
        screen->findChild<QPushButton*>(u"orderFormChangeCustomer"_qs)->click();
        auto* picker = openedSheet<CustomerPickerSheet>(screen.get());
        // Without this wait the picture could show the list before its customers are in.
        ASSERT_TRUE(waitUntil([&] { return picker->list()->model()->rowCount() > 0; }));
        shoot("customers", picker);
        locationButton(screen.get())->click();
        shoot("location", openedSheet<DeliveryLocationSheet>(screen.get()));
        itemsButton(screen.get())->click();
        shoot("cart", openedSheet<CatalogueCartSheet>(screen.get()));
    }
    // The last look is a light one already, but the theme is the application's, so it is set back
    // whatever the order of the looks.
    AppTheme(ThemeBrightness::light).apply(*qApp);
}

} // namespace
} // namespace dovrenta
