/*
 * Checks the agent's delivery route at two levels. The rules tests call DeliveryRoute's functions
 * directly: the day's key, decoding saved ids, choosing and sorting stops, and building the
 * driving link. The screen tests put orders into both the sandbox service and the local store,
 * open a DeliveryRouteScreen over them and act on it by click, key and drag. Time comes from a
 * fake clock while the machine's zone is held at UTC, so a date taken from the machine's zone
 * differs from India's between 18:30 and 24:00 UTC. Screen tests call startAt() first, then
 * usually store(), then open().
 */
#include "core/database/local_database.h"
#include "features/delivery/presentation/delivery_route.h"
#include "features/delivery/presentation/delivery_route_screen.h"
#include "features/orders/data/order_local_row.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_theme.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "sync_fixture.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

namespace dovrenta {
namespace {

const QString agentNumber = QStringLiteral("9847000008");
// Stops get this id, and the screen lists the stops of the signed-in agent, so it has to belong to
// the account that signs in with agentNumber.
const QString routeAgentId = QStringLiteral("3af15aa4-5f66-45a9-88c7-f8624e3b73a0");
const QString otherRouteAgentId = QStringLiteral("9f598136-fd6c-4e6b-8d1e-9c21c0f98e77");

QDateTime utc(const char* text)
{
    // The texts end in Z, which makes Qt read them as UTC; without it they would count as local
    // time.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// A stop: an order of the agent, out for delivery, sent out and updated at `updated`.
DeliveryOrder stop(const char* id, const char* updated, QString address = QStringLiteral("MG Road"))
{
    DeliveryOrder order;
    order.id = QString::fromLatin1(id);
    order.customerName = u"Customer "_qs + order.id;
    order.deliveryAddress = std::move(address);
    order.status = OrderStatus::outForDelivery;
    order.assignedAgentId = routeAgentId;
    // Both moments start out equal; a test that needs to tell them apart overwrites or resets one
    // afterwards.
    order.updatedAt = utc(updated);
    order.outForDeliveryAt = utc(updated);
    return order;
}

// Keeps the sequence, so comparing the result checks the order of the stops as well as which ones
// are there.
QStringList idsOf(const QList<DeliveryOrder>& orders)
{
    QStringList ids;
    for (const DeliveryOrder& order : orders) {
        ids.append(order.id);
    }
    return ids;
}

// The order as the service lists it.
Json serviceCopy(const DeliveryOrder& order)
{
    // A missing moment or coordinate is sent as JSON null, with the key still present.
    const auto moment = [](const std::optional<QDateTime>& value) {
        return value ? Json(value->toString(Qt::ISODateWithMs).toStdString()) : Json();
    };
    const auto coordinate = [](const std::optional<double>& value) { return value ? Json(*value) : Json(); };
    // Status and type are fixed text, not taken from the order, so this copy fits only orders that
    // are out for delivery. The creation time is filled from updatedAt.
    return Json { { "id", order.id.toStdString() }, { "order_number", "ORD-" + order.id.toStdString() },
        { "customer_name", order.customerName.toStdString() }, { "customer_phone", "9847000100" },
        { "delivery_address", order.deliveryAddress.toStdString() },
        { "latitude", coordinate(order.latitude) }, { "longitude", coordinate(order.longitude) },
        { "order_amount", 500 }, { "order_type", "delivery" }, { "status", "out_for_delivery" },
        { "assigned_agent_id", order.assignedAgentId.value_or(QString()).toStdString() },
        { "out_for_delivery_at", moment(order.outForDeliveryAt) }, { "created_at", moment(order.updatedAt) },
        { "updated_at", moment(order.updatedAt) } };
}

// The business day is India's whatever the machine's zone: these tests run in UTC.
class MachineInUtc : public test::ThemedTest {
protected:
    // The old value is read in the initializer list, before the body overwrites TZ. The C library
    // takes up a changed TZ through tzset().
    MachineInUtc()
        : zone_(qgetenv("TZ"))
    {
        qputenv("TZ", "UTC");
        tzset();
    }
    ~MachineInUtc() override
    {
        qputenv("TZ", zone_);
        tzset();
    }

private:
    QByteArray zone_;
};

using DeliveryRouteRulesTest = MachineInUtc;

TEST_F(DeliveryRouteRulesTest, KeysTheOrderByTheIndiaDateAtMidnight)
{
    // India is 5:30 ahead of UTC, so its day turns at 18:30 UTC. 18:29:59 still belongs to 5
    // March, 18:35 already to the 6th, and 20:00 on 31 December is 01:30 of the new year. The key
    // carries midnight and not the time of day, so every moment of one day finds the same saved
    // order.
    const struct {
        const char* now;
        const char* key;
    } cases[] {
        { "2026-03-05T18:35:00Z", "delivery_route_order.2026-03-06T00:00:00.000" }, // 00:05 in India
        { "2026-03-05T18:29:59Z", "delivery_route_order.2026-03-05T00:00:00.000" }, // 23:59:59 in India
        { "2026-12-31T20:00:00Z", "delivery_route_order.2027-01-01T00:00:00.000" },
    };
    for (const auto& [now, key] : cases) {
        EXPECT_EQ(DeliveryRoute::orderKey(utc(now)), QString::fromLatin1(key)) << now;
    }
}

TEST_F(DeliveryRouteRulesTest, DecodesSavedIdsAndTreatsAnythingElseAsNone)
{
    // Elements that are not strings are kept as their text, so 7 becomes "7" and null becomes
    // "null". An object, a cut-off array or a bare string gives an empty list, which sortStops()
    // treats as no saved order.
    const struct {
        std::optional<QString> text;
        QStringList ids;
    } cases[] {
        { std::nullopt, {} },
        { u"  "_qs, {} },
        { u"[\"b\",\"a\"]"_qs, { u"b"_qs, u"a"_qs } },
        { u"[7, \"x\", null]"_qs, { u"7"_qs, u"x"_qs, u"null"_qs } },
        { u"{\"ids\": [\"a\"]}"_qs, {} },
        { u"[\"a\""_qs, {} },
        { u"\"a\""_qs, {} },
    };
    for (const auto& [text, ids] : cases) {
        EXPECT_EQ(DeliveryRoute::decodeIds(text), ids) << text.value_or(u"(none)"_qs).toStdString();
    }
}

TEST_F(DeliveryRouteRulesTest, ShowsTheAgentsStopsOfTheIndiaDaySavedOnesFirst)
{
    // todaysStops() takes no time argument and goes by this clock. The India day at this moment
    // runs from 18:30 UTC on 4 March to 18:30 UTC on 5 March.
    test::FakeClock clock(utc("2026-03-05T18:15:00Z")); // 23:45 in India
    DeliveryOrder other = stop("other-agent", "2026-03-05T18:00:00Z");
    other.assignedAgentId = otherRouteAgentId;
    DeliveryOrder packed = stop("packed", "2026-03-05T18:00:00Z");
    packed.status = OrderStatus::packed;
    // With neither moment set, the order cannot be placed in a day and is left out.
    DeliveryOrder timeless = stop("timeless", "2026-03-05T18:00:00Z");
    timeless.updatedAt.reset();
    timeless.outForDeliveryAt.reset();
    // Updated today but sent out at 23:30 India time on 4 March: the sending time decides, so it
    // is not a stop of today.
    DeliveryOrder sentYesterday = stop("sent-yesterday", "2026-03-05T18:10:00Z");
    sentYesterday.outForDeliveryAt = utc("2026-03-04T18:00:00Z");
    // Without a sending time the last update stands in for it, here 22:30 in India, so this one
    // stays.
    DeliveryOrder updateOnly = stop("update-only", "2026-03-05T17:00:00Z");
    updateOnly.outForDeliveryAt.reset();
    const QList<DeliveryOrder> orders { stop("late", "2026-03-05T18:00:00Z"), // 23:30 in India: today's
        stop("early", "2026-03-04T18:31:00Z"), // 00:01 in India: today's
        other, packed, timeless, sentYesterday, updateOnly };

    const QList<DeliveryOrder> today = DeliveryRoute::todaysStops(orders, routeAgentId);
    EXPECT_EQ(idsOf(today), (QStringList { u"late"_qs, u"early"_qs, u"update-only"_qs }));
    // With nothing saved the stops go by time, oldest first: 18:31 the evening before, then 17:00,
    // then 18:00.
    EXPECT_EQ(idsOf(DeliveryRoute::sortStops(today, {})),
        (QStringList { u"early"_qs, u"update-only"_qs, u"late"_qs }));
    // A saved id that matches no stop is skipped. The saved "late" comes first and the rest follow
    // by time.
    EXPECT_EQ(idsOf(DeliveryRoute::sortStops(today, { u"gone"_qs, u"late"_qs })),
        (QStringList { u"late"_qs, u"early"_qs, u"update-only"_qs }));

    // Twenty minutes later the day has turned at 18:30 UTC, so the same orders give no stops.
    clock.setNow(utc("2026-03-05T18:35:00Z")); // 00:05 in India, the next day
    EXPECT_EQ(idsOf(DeliveryRoute::todaysStops(orders, routeAgentId)), QStringList());
}

TEST_F(DeliveryRouteRulesTest, BuildsTheDrivingLinkWithEncodedStops)
{
    const QString base = u"https://www.google.com"_qs;
    DeliveryOrder one = stop("one", "2026-03-05T18:00:00Z");
    one.latitude = 9.98;
    one.longitude = 76.3;
    EXPECT_EQ(DeliveryRoute::navigationStop(one), u"9.98,76.3"_qs);
    // A single stop is the destination, and the waypoints parameter is left out altogether.
    EXPECT_EQ(DeliveryRoute::directionsUrl(base, { u"9.98,76.3"_qs }).toString(QUrl::FullyEncoded),
        u"https://www.google.com/maps/dir/?api=1&travelmode=driving&destination=9.98%2C76.3"_qs);
    // The last stop becomes the destination and the earlier ones the waypoints, in the order
    // given, so the list is the driving order. The bar between waypoints is encoded as %7C, and
    // commas and spaces inside a stop as %2C and %20.
    EXPECT_EQ(DeliveryRoute::directionsUrl(base, { u"9.98,76.3"_qs, u"MG Road, Kochi"_qs, u"10.0,76.0"_qs })
                  .toString(QUrl::FullyEncoded),
        u"https://www.google.com/maps/dir/?api=1&travelmode=driving&destination=10.0%2C76.0"
        "&waypoints=9.98%2C76.3%7CMG%20Road%2C%20Kochi"_qs);

    // Neither coordinates nor more than spaces for an address: there is nothing to navigate to.
    DeliveryOrder blank = stop("blank", "2026-03-05T18:00:00Z", u"   "_qs);
    EXPECT_EQ(DeliveryRoute::navigationStop(blank), std::nullopt);
    DeliveryOrder halfPlaced = stop("half", "2026-03-05T18:00:00Z", u" Kaloor "_qs);
    // One coordinate is no position, so the trimmed address is used instead.
    halfPlaced.latitude = 9.99;
    EXPECT_EQ(DeliveryRoute::navigationStop(halfPlaced), u"Kaloor"_qs);
    DeliveryOrder whole = stop("whole", "2026-03-05T18:00:00Z");
    // Whole degrees keep one decimal, so 10 and 76 are written "10.0,76.0".
    whole.latitude = 10;
    whole.longitude = 76;
    EXPECT_EQ(DeliveryRoute::navigationStop(whole), u"10.0,76.0"_qs);
}

// The route screen of the agent over the sandbox's and the local orders.
class DeliveryRouteScreenTest : public MachineInUtc {
protected:
    // The agent signs in at `now` (the session's tokens count from then).
    void startAt(const char* now)
    {
        f.clock.setNow(utc(now));
        f.signIn(agentNumber);
    }

    // The orders on the service and in the local store.
    void store(const QList<DeliveryOrder>& orders)
    {
        // Both sides get the same orders, so a sync that runs while the screen is open brings back
        // what the local store already holds.
        sandbox::SandboxService& service = f.session.sandbox.service();
        sandbox::TenantRecords& records = service.records().of(service.store().tenants().front());
        for (const DeliveryOrder& order : orders) {
            records.orders.push_back(serviceCopy(order));
            test::runTask(f.database()->localOrders().upsert(orderToLocal(order)));
        }
    }

    void saveSetting(const QString& key, const QString& value)
    {
        test::runTask(f.database()->localSettings().upsert(LocalSettingsCompanion::insert(key, value)));
    }

    std::optional<QString> setting(const QString& key)
    {
        const auto row = test::runTask(
            f.database()->localSettings().select().where(LocalSettings::key.equals(key)).getSingle());
        // No row gives nullopt, which keeps a key that was never saved apart from one saved with
        // empty text.
        return row ? std::optional(row->value) : std::nullopt;
    }

    // Returns once the window is active, which keyboard focus depends on, and once the saved order
    // is read and the orders sync is at rest; before that the stops could still be in another
    // order. The checks are EXPECTs because ASSERT needs a function that returns void.
    std::unique_ptr<DeliveryRouteScreen> open(int width = 1280)
    {
        auto screen = std::make_unique<DeliveryRouteScreen>(shell, router.current());
        screen->resize(width, 900);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        EXPECT_TRUE(test::waitUntil([&] {
            return screen->hasReadSavedOrder() && !f.syncState().resource(SyncResource::orders).isSyncing;
        }));
        return screen;
    }

    // The order of these members matters: the shell is built from the container and the router, so
    // both must be declared before it, and it is destroyed before them.
    test::SyncFixture f;
    AppRouter router { [](const RouteLocation&) { return std::optional<QString>(); }, u"/agent/route"_qs };
    test::FakeShellServices shell { f.session.container, router };
};

TEST_F(DeliveryRouteScreenTest, ReadsTheSavedOrderOfTheIndiaDayAfterMidnight)
{
    startAt("2026-03-05T18:35:00Z"); // 00:05 on 6 March in India
    // Sent out between 00:01 and 00:03 on 6 March in India, though still on 5 March in UTC.
    store({ stop("a", "2026-03-05T18:31:00Z"), stop("b", "2026-03-05T18:32:00Z"),
        stop("c", "2026-03-05T18:33:00Z") });
    saveSetting(u"delivery_route_order.2026-03-06T00:00:00.000"_qs, u"[\"c\",\"a\"]"_qs);
    // The decoy for the UTC date: a screen that used this key would show b, a, c. With the right
    // key c and a come first, and b, which is not saved, goes last.
    saveSetting(u"delivery_route_order.2026-03-05T00:00:00.000"_qs, u"[\"b\"]"_qs);
    auto screen = open();
    EXPECT_EQ(idsOf(screen->stops()), (QStringList { u"c"_qs, u"a"_qs, u"b"_qs }));

    // Refresh pulls the orders again, and reads "Refreshing" meanwhile.
    const int pulls = f.requestCount(u"GET /orders"_qs);
    screen->refreshButton()->click();
    // Checked without waiting, so the button has to change within the click itself.
    EXPECT_EQ(screen->refreshButton()->text(), u"Refreshing"_qs);
    EXPECT_FALSE(screen->refreshButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return screen->refreshButton()->isEnabled(); }));
    EXPECT_EQ(screen->refreshButton()->text(), u"Refresh"_qs);
    // The earlier count was taken after open() had waited out the first sync, so the click
    // accounts for exactly one pull.
    EXPECT_EQ(f.requestCount(u"GET /orders"_qs), pulls + 1);
}

TEST_F(DeliveryRouteScreenTest, ReordersByKeyboardAndDragAndKeepsTheOrderForTheDay)
{
    startAt("2026-03-06T06:00:00Z");
    store({ stop("a", "2026-03-06T05:01:00Z"), stop("b", "2026-03-06T05:02:00Z"),
        stop("c", "2026-03-06T05:03:00Z") });
    const QString key = u"delivery_route_order.2026-03-06T00:00:00.000"_qs;
    {
        // This screen lives only in the inner block, so the one opened later can know the order
        // from the store alone.
        auto screen = open();
        EXPECT_EQ(idsOf(screen->stops()), (QStringList { u"a"_qs, u"b"_qs, u"c"_qs }));
        ASSERT_EQ(screen->stopList()->cards().size(), 3);
        // Ctrl+Up moves the focused last stop one place up, and it keeps the keyboard.
        screen->stopList()->cards().at(2)->setFocus();
        // Moves c above b. The cards are fetched from the list again after each move, as their
        // positions have changed; the focus is then expected at index 1, where c now stands.
        QTest::keyClick(screen->stopList()->cards().at(2), Qt::Key_Up, Qt::ControlModifier);
        EXPECT_EQ(idsOf(screen->stops()), (QStringList { u"a"_qs, u"c"_qs, u"b"_qs }));
        EXPECT_TRUE(test::waitUntil([&] { return screen->stopList()->cards().at(1)->hasFocus(); }));
        // The last stop dragged by its handle above the first.
        QWidget* handle = screen->stopList()->cards().at(2)->handle();
        QWidget* first = screen->stopList()->cards().at(0);
        QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
        // Aims just inside the top edge of the first card. Mouse events carry positions local to
        // the widget that receives them, so the point is mapped into the handle's coordinates.
        const QPoint above = handle->mapFrom(screen->stopList(), QPoint(10, first->geometry().top() + 2));
        // A move event names no button as its cause; the left button in the held buttons is what
        // makes it a drag. sendEvent() delivers it at once, so it is handled before the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(above), handle->mapToGlobal(QPointF(above)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, above);
        // From a, c, b the dragged b lands in front, which gives b, a, c.
        EXPECT_EQ(idsOf(screen->stops()), (QStringList { u"b"_qs, u"a"_qs, u"c"_qs }));
        // The save reaches the store some time after the drop, so the text is waited for. It must
        // be there before the block ends and the screen goes.
        EXPECT_TRUE(test::waitUntil([&] { return setting(key) == u"[\"b\",\"a\",\"c\"]"_qs; }));
    }
    // Opened again, it shows the saved order; a new stop of the day goes after the saved ones.
    store({ stop("d", "2026-03-06T05:00:00Z") });
    auto again = open();
    // By time d would come first, as it was sent out at 05:00, before the others. Its last place
    // shows that saved stops take precedence.
    EXPECT_EQ(idsOf(again->stops()), (QStringList { u"b"_qs, u"a"_qs, u"c"_qs, u"d"_qs }));
}

TEST_F(DeliveryRouteScreenTest, NavigatesOverTheStopsOrSaysThereIsNone)
{
    startAt("2026-03-06T06:00:00Z");
    DeliveryOrder placed = stop("placed", "2026-03-06T05:02:00Z");
    placed.latitude = 9.98;
    placed.longitude = 76.3;
    // The blank stop is the earlier one but gives nothing to navigate to, so the link below holds
    // the placed stop alone.
    store({ stop("blank", "2026-03-06T05:01:00Z", u" "_qs), placed });
    auto screen = open();
    EXPECT_TRUE(screen->navigateButton()->isEnabled());
    EXPECT_EQ(screen->combinedNavigationUrl()->toString(QUrl::FullyEncoded),
        u"https://www.google.com/maps/dir/?api=1&travelmode=driving&destination=9.98%2C76.3"_qs);

    placed.latitude.reset();
    placed.longitude.reset();
    placed.deliveryAddress.clear();
    // The same id replaces the stored order. The open screen has to notice this by itself, as
    // nothing here refreshes it.
    test::runTask(f.database()->localOrders().upsert(orderToLocal(placed)));
    // The stops must be there as well: a list that is empty for a moment also has no link and
    // would end the wait too soon.
    ASSERT_TRUE(
        test::waitUntil([&] { return !screen->stops().isEmpty() && !screen->combinedNavigationUrl(); }));
    // Drops earlier messages, so that what is compared below comes from the click.
    f.session.feedback.shown.clear();
    screen->navigateButton()->click();
    EXPECT_EQ(f.session.feedback.messagesOf(FeedbackKind::info),
        std::vector<QString> { u"No navigable stops found."_qs });
}

TEST_F(DeliveryRouteScreenTest, FitsWideNarrowAndDark)
{
    startAt("2026-03-06T06:00:00Z");
    {
        AppTheme(ThemeBrightness::light).apply(*qApp);
        // Opened before store() is called, so this is the screen without stops; moving the block
        // further down would lose that case.
        auto empty = open(900);
        EXPECT_TRUE(empty->stops().isEmpty());
        EXPECT_FALSE(empty->navigateButton()->isEnabled());
        EXPECT_EQ(test::layoutFaults(empty.get()), QStringList());
        EXPECT_FALSE(test::saveWidgetPng(empty.get(), u"delivery_route_empty"_qs).isEmpty());
    }
    store({ stop("a", "2026-03-06T05:01:00Z", u"12 MG Road, Ernakulam, Kochi, Kerala 682016"_qs),
        stop("b", "2026-03-06T05:02:00Z", u"Infopark Phase 2, Kakkanad"_qs),
        stop("c", "2026-03-06T05:03:00Z", u"Fort Kochi beach road"_qs) });
    // Each name becomes part of the picture's file name, so the three looks do not overwrite each
    // other.
    for (const auto& [brightness, width, name] : { std::tuple { ThemeBrightness::light, 1280, "wide" },
             std::tuple { ThemeBrightness::light, 900, "narrow" },
             std::tuple { ThemeBrightness::dark, 1280, "dark" } }) {
        // The theme is set on the whole application, and before the screen is built.
        AppTheme(brightness).apply(*qApp);
        auto screen = open(width);
        EXPECT_EQ(screen->stops().size(), 3);
        EXPECT_EQ(test::layoutFaults(screen.get()), QStringList()) << name;
        EXPECT_FALSE(
            test::saveWidgetPng(screen.get(), u"delivery_route_%1"_qs.arg(QLatin1String(name))).isEmpty());
    }
    // The texts of every built-in language fit at both widths.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    for (const char* code : { "ml", "hi", "ta", "bn" }) {
        // Saved before open(), so that each new screen starts with the language already chosen.
        saveSetting(u"translation_selected_locale"_qs, QString::fromLatin1(code));
        for (const int width : { 900, 1280 }) {
            auto screen = open(width);
            // Waits for the button to lose its English text. A language whose text equals the
            // English one could not join the list, as the wait would run out and the ASSERT end
            // the test.
            ASSERT_TRUE(
                test::waitUntil([&] { return screen->navigateButton()->text() != u"Navigate Route"_qs; }));
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList()) << code << " " << width;
        }
    }
}

} // namespace
} // namespace dovrenta
