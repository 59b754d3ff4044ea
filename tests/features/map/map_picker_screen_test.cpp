/*
 * Drives the map picker with key presses and button clicks while a local sandbox server answers
 * its tile and place requests. A test opens the picker as a pushed route, acts on its widgets,
 * then reads the screen's state, the server's request log or the result the route hands back.
 * Typing starts a search only after a pause, so tests wait past debounceMs to show that no further
 * search follows, and poll with waitUntil for what should appear. The fixture holds one result
 * task, which the next open() replaces, so a test that wants a result takes it before opening
 * again.
 */
#include "features/map/presentation/map_picker_screen.h"
#include "features/map/presentation/map_services.h"
#include "features/map/presentation/tile_map_view.h"
#include "http_sandbox_fixture.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/picker_list.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGeoPositionInfoSource>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::waitUntil;

// The order of the members matters: overrides() runs while container is built and reads the port
// of sandbox, and shell is built from container and router. positionSources comes last, so while
// container is being built it may be reached through this but not yet called.
class MapPickerScreenTest : public test::ThemedTest {
protected:
    MapPickerScreenTest() { shell.setUser(test::shellUser(AppRole::admin)); }

    std::vector<Override> overrides()
    {
        std::vector<Override> all = test::shellStateInTestHands();
        const QString origin = u"https://localhost:%1"_qs.arg(sandbox.service().port());
        all.push_back(mapServicesProvider.overrideWithValue(
            MapServices { .tiles = { .urlTemplate = origin + u"/map/tiles/{z}/{x}/{y}.png"_qs,
                              .userAgent = "app.dovrenta.test",
                              .http = sandbox.settings(),
                              .diskFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                                  + u"/tiles"_qs },
                .attributionUrl = origin + u"/map/copyright"_qs,
                .placeSearchBaseUrl = origin + u"/map/places"_qs,
                .userAgent = u"app.dovrenta.test"_qs }));
        // Looks up positionSources when the factory is called, not when the override is made, so a
        // test can still replace it after the fixture is built, before it calls open().
        all.push_back(positionSourceFactoryProvider.overrideWithValue(
            PositionSourceFactory([this](QObject* parent) { return positionSources(parent); })));
        return all;
    }

    // The picker pushed over the POS as the POS pushes it, shown at `width`.
    std::unique_ptr<MapPickerScreen> open(std::any extra = {}, int width = 1280)
    {
        // The push comes first because the screen is built from router.current(), which must
        // already be the picker's route with its extra.
        picking.emplace(router.pushForResult(RouteNames::adminMapPicker, std::move(extra)));
        auto screen = std::make_unique<MapPickerScreen>(shell, router.current());
        screen->resize(width, 1000);
        screen->show();
        // Keyboard focus lands in a field only while its window is active, so the tests that type
        // need this wait.
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return screen;
    }

    // Selecting the old text first makes the new text replace it. The keys arrive one by one, so
    // the field changes once per letter and the pause before a search counts from the last one.
    static void type(MapPickerScreen& screen, const QString& text)
    {
        screen.searchField()->setFocus();
        screen.searchField()->selectAll();
        QTest::keyClicks(screen.searchField(), text);
    }

    // The texts sent to the place search, oldest first. Tile requests go to the same server, hence
    // the test on the path; full decoding lets a test compare with plain commas and spaces.
    QStringList askedTexts()
    {
        QStringList texts;
        for (const sandbox::SandboxRequest& request : sandbox.service().requestLog().entries()) {
            if (request.path == u"/map/places/search") {
                texts.append(request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
            }
        }
        return texts;
    }

    test::SandboxFixture sandbox;
    ProviderContainer container { overrides() };
    AppRouter router { [](const RouteLocation&) { return std::optional<QString>(); }, u"/admin/pos"_qs };
    test::FakeShellServices shell { container, router };
    // The result of the latest open(). Awaiting it moves the task out, so it can be taken once per
    // open().
    std::optional<QCoro::Task<std::any>> picking;
    // No position source on this machine, unless a test gives one.
    PositionSourceFactory positionSources = [](QObject*) -> QGeoPositionInfoSource* { return nullptr; };
};

// A position source that answers each request as the test says, on the next turn of the event loop.
class FakePositionSource : public QGeoPositionInfoSource {
public:
    using QGeoPositionInfoSource::QGeoPositionInfoSource;

    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override { return methods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return failure; }
    void startUpdates() override { }
    void stopUpdates() override { }
    // The timeout is ignored. The zero timer lets the caller return before the signal comes, as
    // with a real source, and having this as its context drops the answer if the source is deleted
    // first.
    void requestUpdate(int) override
    {
        QTimer::singleShot(0, this, [this] {
            if (failure != NoError) {
                Q_EMIT errorOccurred(failure);
            } else {
                Q_EMIT positionUpdated(position);
            }
        });
    }

    // Set these before the update is requested: failure picks the signal to send, and position is
    // sent only when failure is NoError.
    PositioningMethods methods = AllPositioningMethods;
    Error failure = NoError;
    QGeoPositionInfo position;
};

// With a latitude alone the default pin is used whole: 10.5 is not combined with the default
// longitude 76.2999. An extra of another type also gives the default pin instead of an error.
TEST_F(MapPickerScreenTest, StartsAtTheInitialPinOnlyWhenBothCoordinatesAreGiven)
{
    const struct {
        std::any extra;
        MapCoordinates pin;
    } cases[] {
        { {}, { 9.9816, 76.2999 } },
        { MapPickerInitial { .latitude = 10.5 }, { 9.9816, 76.2999 } },
        { MapPickerInitial { .latitude = 10.5, .longitude = 76.25 }, { 10.5, 76.25 } },
        { QStringLiteral("not an initial position"), { 9.9816, 76.2999 } },
    };
    for (const auto& [extra, pin] : cases) {
        auto screen = open(extra);
        EXPECT_EQ(screen->selectedCenter(), pin);
        EXPECT_EQ(screen->map()->zoom(), 15);
        router.pop();
    }
}

// The pin's coordinates are written in the selected language.
TEST_F(MapPickerScreenTest, TheCoordinatesAreWrittenInTheSelectedLanguage)
{
    // Set before open(), so the screen is built with the Tamil texts.
    shell.setTexts(AppTranslations(u"ta"_qs));
    auto screen = open(MapPickerInitial { .latitude = 10.5, .longitude = 76.25 });
    // Finds the label by its longitude, 76.25 written with seven decimals. Comparing the whole
    // list also proves that no second label shows the coordinates.
    QStringList lines;
    for (const QLabel* label : screen->findChildren<QLabel*>()) {
        if (label->text().contains(u"76.2500000"_qs)) {
            lines.append(label->text());
        }
    }
    EXPECT_EQ(lines, QStringList { u"அட்சரேகை: 10.5000000, தீர்க்கரேகை: 76.2500000"_qs });
    router.pop();
    shell.setTexts(AppTranslations(u"en"_qs));
}

// The unfinished name is completed to "Kakkanad" for the first query, and since that answer
// already holds three places near the pin, the other variants are not asked.
TEST_F(MapPickerScreenTest, KakkanaSearchesKakkanadAfterThePauseAndStopsAtThreeNearPlaces)
{
    auto screen = open();
    QElapsedTimer typed;
    type(*screen, u"Kakkana"_qs);
    typed.start();
    ASSERT_TRUE(waitUntil([&] { return !screen->results().isEmpty(); }));
    // The clock starts after the last key was handled, when the pause may already have been
    // running for a moment; the 20 ms allow for that.
    EXPECT_GE(typed.elapsed(), MapPickerScreen::debounceMs - 20);
    // One search for the whole text, and one request: its three places lie near the pin.
    EXPECT_EQ(askedTexts(), QStringList { u"Kakkanad, Ernakulam, Kerala, India"_qs });
    for (const sandbox::SandboxRequest& sent : sandbox.service().requestLog().entries()) {
        if (sent.path == u"/map/places/search") {
            // The box reaches 0.35 degrees each way from the default pin, as left, top, right,
            // bottom: 76.2999 - 0.35 = 75.9499 and 9.9816 + 0.35 = 10.3316. The long third number
            // is the double nearest to the sum, written in full.
            EXPECT_EQ(sent.query.queryItemValue(u"viewbox"_qs, QUrl::FullyDecoded),
                u"75.9499,10.3316,76.64989999999999,9.6316"_qs);
            EXPECT_EQ(sent.query.queryItemValue(u"limit"_qs), u"8"_qs);
        }
    }
    QStringList titles;
    for (const PickerRow& row : screen->resultList()->rows()) {
        titles.append(row.title);
    }
    EXPECT_EQ(titles, (QStringList { u"Kakkanad Junction"_qs, u"Kakkanad"_qs, u"Infopark Kakkanad"_qs }));
    EXPECT_FALSE(screen->isSearching());
}

// Goes through the messages in turn: too short, emptied, nothing found and failed. The steps share
// one screen, so each also shows that the message before it was replaced.
TEST_F(MapPickerScreenTest, ShortTextsAskForMoreLettersAndUnknownPlacesSayNoneFound)
{
    auto screen = open();
    type(*screen, u"ab"_qs);
    // Nothing is said while the user may still be typing; the hint comes after the same kind of
    // pause as a search.
    EXPECT_EQ(screen->searchMessage(), QString());
    ASSERT_TRUE(waitUntil([&] { return !screen->searchMessage().isEmpty(); }));
    EXPECT_EQ(screen->searchMessage(), u"Type at least 3 characters to search."_qs);
    EXPECT_TRUE(askedTexts().isEmpty());

    // An emptied field is not treated as too short: the hint goes away and no other message takes
    // its place.
    screen->searchField()->selectAll();
    QTest::keyClick(screen->searchField(), Qt::Key_Backspace);
    QTest::qWait(MapPickerScreen::debounceMs + 100);
    EXPECT_EQ(screen->searchMessage(), QString());

    type(*screen, u"Nowhere"_qs);
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->searchMessage() == u"No places found."_qs; }));
    // Enter searched at once; the pause after the typing, long over, asks nothing again.
    QTest::qWait(MapPickerScreen::debounceMs + 100);
    EXPECT_FALSE(screen->isSearching());
    // With no places found, the search goes on through its four variants, from the narrowest area
    // to the bare text. A second search after the pause would have made this list longer.
    EXPECT_EQ(askedTexts(),
        (QStringList { u"Nowhere, Ernakulam, Kerala, India"_qs, u"Nowhere, Kochi, Kerala, India"_qs,
            u"Nowhere, Kerala, India"_qs, u"Nowhere"_qs }));

    // Without Enter this search starts after the pause. Its failure has a message of its own,
    // apart from "No places found.", and leaves the pin where it was.
    sandbox.service().setUnreachable(true);
    type(*screen, u"Kaloor"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->searchMessage() == u"Place search failed. Try again."_qs; }));
    EXPECT_EQ(screen->selectedCenter(), MapPickerScreen::defaultCenter);
}

// The first half takes the place as chosen; the second moves the map after choosing, which must
// drop the name because the pin no longer marks that place.
TEST_F(MapPickerScreenTest, AChosenPlaceIsReturnedWithItsNameUntilTheMapIsMovedByHand)
{
    auto screen = open();
    type(*screen, u"Fort Kochi"_qs);
    ASSERT_TRUE(waitUntil([&] { return screen->results().size() == 1; }));
    // Choosing a row writes its title into the search field, which could look like typing; the
    // count taken here shows that it starts no search.
    const qsizetype asked = askedTexts().size();
    QTest::keyClick(screen->resultList(), Qt::Key_Return);
    EXPECT_EQ(screen->searchField()->text(), u"Fort Kochi"_qs);
    EXPECT_EQ(screen->map()->zoom(), 17);
    EXPECT_TRUE(screen->results().isEmpty());
    QTest::qWait(MapPickerScreen::debounceMs + 100);
    EXPECT_EQ(askedTexts().size(), asked); // the chosen title is not searched again
    screen->usePinButton()->click();
    const std::any picked = test::runTask(std::move(*picking));
    // The pointer form of any_cast gives null for a result of another type, so the test can stop
    // with a failure instead of an exception.
    const auto* location = std::any_cast<MapPickedLocation>(&picked);
    ASSERT_NE(location, nullptr);
    EXPECT_NEAR(location->latitude, 9.9658, 1e-9);
    EXPECT_NEAR(location->longitude, 76.2421, 1e-9);
    // The label is the full address, not the short title shown in the search field.
    EXPECT_EQ(location->label, u"Fort Kochi, Kochi, Ernakulam, Kerala, 682001, India"_qs);

    auto moved = open();
    type(*moved, u"Fort Kochi"_qs);
    ASSERT_TRUE(waitUntil([&] { return moved->results().size() == 1; }));
    QTest::keyClick(moved->resultList(), Qt::Key_Return);
    // The left key pans the map west, so the longitude checked below is less than the place's own
    // 76.2421.
    QTest::keyClick(moved->map(), Qt::Key_Left);
    moved->usePinButton()->click();
    const std::any unnamed = test::runTask(std::move(*picking));
    ASSERT_NE(std::any_cast<MapPickedLocation>(&unnamed), nullptr);
    EXPECT_EQ(std::any_cast<MapPickedLocation>(unnamed).label, std::nullopt);
    EXPECT_LT(std::any_cast<MapPickedLocation>(unnamed).longitude, 76.2421);
}

// The fixture's own factory returns null, which turns the button off. Leaving by pop() still
// completes the task, with an empty value, so the caller is not left waiting.
TEST_F(MapPickerScreenTest, UseCurrentIsOffWithoutAPositionSourceAndBackGivesNoPlace)
{
    auto screen = open();
    EXPECT_FALSE(screen->useCurrentButton()->isEnabled());
    router.pop();
    EXPECT_FALSE(test::runTask(std::move(*picking)).has_value());
}

// A source without positioning methods and a closed one give the same message. A timeout gives
// none and leaves the pin alone, and only the last case moves it.
TEST_F(MapPickerScreenTest, UseCurrentMovesThePinOrSaysWhyItCannot)
{
    const struct {
        QGeoPositionInfoSource::PositioningMethods methods;
        QGeoPositionInfoSource::Error failure;
        QString message;
        MapCoordinates pin;
    } cases[] {
        { QGeoPositionInfoSource::NoPositioningMethods, QGeoPositionInfoSource::NoError,
            u"Location services are disabled."_qs, MapPickerScreen::defaultCenter },
        { QGeoPositionInfoSource::AllPositioningMethods, QGeoPositionInfoSource::AccessError,
            u"Location permission is required."_qs, MapPickerScreen::defaultCenter },
        { QGeoPositionInfoSource::AllPositioningMethods, QGeoPositionInfoSource::ClosedError,
            u"Location services are disabled."_qs, MapPickerScreen::defaultCenter },
        { QGeoPositionInfoSource::AllPositioningMethods, QGeoPositionInfoSource::UpdateTimeoutError,
            QString(), MapPickerScreen::defaultCenter },
        { QGeoPositionInfoSource::AllPositioningMethods, QGeoPositionInfoSource::NoError, QString(),
            { 10.0261, 76.3083 } },
    };
    for (const auto& [methods, failure, message, pin] : cases) {
        // The error number is part of the trace because two of the cases have an empty message.
        SCOPED_TRACE(message.toStdString() + " " + std::to_string(int(failure)));
        FakePositionSource* source = nullptr;
        // Must be replaced before each open(), as it refers to a local of this round. methods and
        // failure are copied in by name because C++17 does not let a lambda capture structured
        // bindings directly.
        positionSources = [&, methods = methods, failure = failure](QObject* parent) {
            source = new FakePositionSource(parent);
            source->methods = methods;
            source->failure = failure;
            source->position
                = QGeoPositionInfo(QGeoCoordinate(10.0261, 76.3083), QDateTime::currentDateTimeUtc());
            return source;
        };
        auto screen = open();
        ASSERT_TRUE(screen->useCurrentButton()->isEnabled());
        screen->useCurrentButton()->click();
        // The answer comes at least one turn of the event loop after the click, so the checks wait
        // for the button first.
        ASSERT_TRUE(waitUntil([&] { return screen->useCurrentButton()->isEnabled(); }));
        EXPECT_EQ(screen->locationMessage(), message);
        EXPECT_NEAR(screen->selectedCenter().latitude, pin.latitude, 1e-6);
        EXPECT_NEAR(screen->selectedCenter().longitude, pin.longitude, 1e-6);
        // Both conditions are needed to single out the case with a position: the first case has
        // NoError but a message, and the timeout has no message but an error.
        EXPECT_EQ(
            screen->map()->zoom(), message.isEmpty() && failure == QGeoPositionInfoSource::NoError ? 17 : 15);
        // A position from the device comes without a place name.
        EXPECT_EQ(screen->selectedLabel(), std::nullopt);
        router.pop();
    }
}

// Starts a slow search and then a quick one, to show that the order of starting decides what is
// shown, not the order of finishing.
TEST_F(MapPickerScreenTest, OnlyTheLatestSearchShowsItsPlaces)
{
    auto screen = open();
    sandbox.service().setOverride(
        u"/map/places/search"_qs, sandbox::ResponseOverride::delayed(std::chrono::milliseconds(700)));
    type(*screen, u"Fort Kochi"_qs);
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    // The first request must have reached the server before the delay is lifted, or it could be
    // answered as quickly as the second.
    ASSERT_TRUE(waitUntil([&] { return askedTexts().size() == 1; }));
    sandbox.service().clearOverrides();
    type(*screen, u"Kakkanad"_qs);
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->results().size() == 3; }));
    // The slower search of "Fort Kochi" ends meanwhile and shows nothing.
    ASSERT_TRUE(waitUntil([&] { return askedTexts().contains(u"Fort Kochi"_qs); }));
    // The bare text is the last variant of the older search, so at most its final answer is still
    // to come; this wait gives it time to arrive and be ignored.
    QTest::qWait(MapPickerScreen::debounceMs + 200);
    for (const PlaceSearchResult& place : screen->results()) {
        EXPECT_TRUE(place.title.contains(u"Kakkanad"_qs)) << place.title.toStdString();
    }
    EXPECT_EQ(screen->results().size(), 3);
    EXPECT_FALSE(screen->isSearching());
}

TEST_F(MapPickerScreenTest, FitsWideNarrowAndDarkWithItsTiles)
{
    for (const auto& [brightness, width, name] : { std::tuple { ThemeBrightness::light, 1280, "wide" },
             std::tuple { ThemeBrightness::light, 900, "narrow" },
             std::tuple { ThemeBrightness::dark, 1280, "dark" } }) {
        AppTheme(brightness).apply(*qApp);
        auto screen = open({}, width);
        type(*screen, u"Kakkanad"_qs);
        ASSERT_TRUE(waitUntil([&] { return !screen->results().isEmpty(); }));
        // The tiles load on their own schedule, so the picture is taken only once each tile
        // visible now is in the cache.
        const QSet<TileKey> visible = screen->map()->visibleTiles();
        ASSERT_TRUE(waitUntil([&] {
            return std::all_of(visible.begin(), visible.end(),
                [&](const TileKey& key) { return screen->map()->tiles().cached(key) != nullptr; });
        }));
        EXPECT_EQ(test::layoutFaults(screen.get()), QStringList()) << name;
        EXPECT_FALSE(
            test::saveWidgetPng(screen.get(), u"map_picker_%1"_qs.arg(QLatin1String(name))).isEmpty());
        router.pop();
    }
    // The texts of every built-in language fit at both widths.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    // Here only the layout is checked, so nothing is typed and no tiles are awaited; one picture,
    // of the narrow "ml" screen, is kept.
    for (const char* code : { "ml", "hi", "ta", "bn" }) {
        shell.setTexts(AppTranslations(QString::fromLatin1(code)));
        for (const int width : { 900, 1280 }) {
            auto screen = open({}, width);
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList()) << code << " " << width;
            if (width == 900 && std::string_view(code) == "ml") {
                EXPECT_FALSE(test::saveWidgetPng(screen.get(), u"map_picker_ml_narrow"_qs).isEmpty());
            }
            router.pop();
        }
    }
}

} // namespace
} // namespace dovrenta
