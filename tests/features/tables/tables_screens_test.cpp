/*
 * Drives the tables screens and their sheets with clicks and keys against the sandbox service,
 * then checks what is shown, which requests went out and where the router stands. The fixture
 * builds a session, a router and shell services around one container; open() navigates, makes the
 * screen from the router's current location and waits until it has stopped loading. Sheets are
 * opened through the fake dialogs, where a test waits for them and clicks their tiles. Tests
 * prepare data through the repository on that same sandbox, so the recorded requests include those
 * of the preparation.
 */
#include "core/utils/business_clock.h"
#include "core/utils/clock.h"
#include "core/utils/money_format.h"
#include "features/payments/presentation/bill_detail_screen.h"
#include "features/pos/data/pos_repository.h"
#include "features/pos/data/store_config.h"
#include "features/tables/presentation/table_detail_screen.h"
#include "features/tables/presentation/table_history_screen.h"
#include "features/tables/presentation/table_session_sheet.h"
#include "features/tables/presentation/table_status_card.h"
#include "features/tables/presentation/table_status_sheet.h"
#include "features/tables/presentation/table_status_texts.h"
#include "features/tables/presentation/tables_screen.h"
#include "http_session_fixture.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "shared/theme/theme_colors.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/choice_tile.h"
#include "shared/widgets/date_picker_sheet.h"
#include "shared/widgets/picker_list.h"
#include "shared/widgets/tinted_chip.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

namespace dovrenta {
namespace {

using test::runTask;
using test::waitUntil;

// The sample restaurant on the sandbox, signed in as its super admin, with
// the tables screens over a real router.
class TablesScreensTest : public test::ThemedTest {
protected:
    TablesScreensTest()
        : session_(0, std::nullopt, withDialogs())
    {
        // The tenant is selected and the user signed in before the repository is read, so the
        // tests' own calls are made within that session.
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(QStringLiteral("9847000001"));
        // The shell's user is set apart from the sign-in above. Tests replace it to change what
        // the screens offer, while repository_ stays as it was.
        shell_.setUser(test::shellUser(AppRole::superAdmin));
        repository_ = session_.container.read(posRepositoryProvider);
        // The ids are read from the sandbox's own data, so tests can speak of T1 to T4. Names have
        // to be unique across the areas, because insert replaces an earlier id under the same
        // name.
        const Json& areas = session_.sandbox.service().store().tenants().front().diningAreas;
        for (const Json& area : areas) {
            for (const Json& table : json::readList(area, "tables")) {
                tableIds_.insert(json::readText(table, "name"), json::readText(table, "id"));
            }
        }
    }

    // The container gets the same dialogs object that the fixture keeps, so a sheet opened by a
    // screen can be reached from the test.
    std::vector<Override> withDialogs()
    {
        std::vector<Override> overrides = test::shellStateInTestHands();
        overrides.push_back(dialogsProvider.overrideWithValue(dialogs_));
        return overrides;
    }

    // A name that is not in the hash gives an empty string, and a path built from it would lack
    // its id without any failure here.
    QString tableId(const char* name) const { return tableIds_.value(QString::fromLatin1(name)); }

    // "METHOD body" of every request to `path`.
    QStringList requestsTo(const QString& path)
    {
        QStringList sent;
        for (const auto& request : session_.sandbox.requestsTo(path)) {
            sent.append(request.method + u' ' + QString::fromUtf8(request.body));
        }
        return sent;
    }

    // The location is set first because the screen is built from router_.current(). The checks
    // inside are EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a
    // value; the screen is therefore returned even when one of them fails. The caller owns it.
    template <typename Screen> std::unique_ptr<Screen> open(const QString& location, int width = 1280)
    {
        router_.goToLocation(location);
        auto screen = std::make_unique<Screen>(shell_, router_.current());
        screen->resize(width, 900);
        screen->show();
        // Qt gives keyboard focus only within the active window, so the tests on focus and keys
        // rely on this step.
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        // Leaving the loading state is enough, and the empty state counts too. Tests that need
        // content check for it themselves.
        EXPECT_TRUE(waitUntil([&] { return screen->view()->state() != AsyncView::State::loading; }));
        // A value the container holds shows at once; the layout settles in the next turns.
        QTest::qWait(20);
        return screen;
    }

    // Call this again after anything that may redraw the screen: the cards are replaced then, and
    // a pointer from before is no longer valid. Returns null when no card has the name.
    static TableStatusCard* cardOf(const TablesScreen& screen, const char* name)
    {
        for (TableStatusCard* card : screen.cards()) {
            if (card->table().name == QLatin1String(name)) {
                return card;
            }
        }
        return nullptr;
    }

    // An eat-in order of one line on the table, billed.
    PosBill billedOrder(const QString& table, double price)
    {
        const PosOrder order = runTask(repository_->createOrder({ .orderType = PosOrderType::eatIn,
            .items = { PosCartItem { .name = QStringLiteral("Thali"), .unitPrice = price, .quantity = 1 } },
            .diningTableId = table }));
        // Billing leaves the table with a bill due. A test that wants it free again has to settle
        // the bill first, as the service refuses to free it otherwise.
        return runTask(repository_->billOrder(order));
    }

    // Must stay above session_: members are initialised in the order of their declaration, and the
    // constructor calls withDialogs(), which reads dialogs_, while it builds session_. The router
    // and the shell use session_.container, so they come after it and are destroyed before it.
    std::shared_ptr<test::FakeDialogs> dialogs_ = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session_;
    AppRouter router_ { test::guardOver(session_.container) };
    test::FakeShellServices shell_ { session_.container, router_ };
    std::shared_ptr<PosRepository> repository_;
    QHash<QString, QString> tableIds_;
};

// The moves each card offers, by name, once the store's configuration has loaded.
std::map<QString, QStringList> offeredMoves(const TablesScreen& screen)
{
    std::map<QString, QStringList> moves;
    for (const TableStatusCard* card : screen.cards()) {
        QStringList targets;
        for (const TableStatusAction& action : card->actions()) {
            targets.append(action.targetStatus);
        }
        // The edit button and the moves must agree on each card: no moves means no button, and one
        // move is enough for it. The check sits here so that each case of the caller runs it.
        EXPECT_EQ(card->editButton() != nullptr, !targets.isEmpty()) << card->table().name.toStdString();
        moves[card->table().name] = targets;
    }
    return moves;
}

// Takes the rules through the whole path: the permissions come from the shell's user, the cleaning
// rule from the service's store configuration, and the result is read from the drawn cards.
TEST_F(TablesScreensTest, TheCardsOfferTheMovesOfEachPermissionAndCleaningRule)
{
    const QString occupied = QStringLiteral("occupied");
    const QString free = QStringLiteral("free");
    const QString cleaning = QStringLiteral("needs_cleaning");
    const QString change = QStringLiteral("tables.change_status");
    const QString markCleaning = QStringLiteral("tables.mark_cleaning");
    const QString markFree = QStringLiteral("tables.mark_free");
    struct Case {
        const char* name;
        QStringList permissions;
        bool requireCleaning;
        // T1 is free, T2 occupied and T4 waits for cleaning.
        QStringList freeTable, occupiedTable, cleaningTable;
    };
    // The row that may only mark free, with cleaning required, leaves a move on T4 alone: T1 is
    // free already, and T2 has to be cleaned first.
    const std::vector<Case> cases {
        { "manager", { change }, false, { occupied, cleaning }, { free, cleaning }, { free } },
        { "manager, cleaning required", { change }, true, { occupied, cleaning }, { cleaning }, { free } },
        { "cleaner", { markCleaning, markFree }, false, { cleaning }, { free, cleaning }, { free } },
        { "cleaner, cleaning required", { markCleaning, markFree }, true, { cleaning }, { cleaning },
            { free } },
        { "marks cleaning only", { markCleaning }, false, { cleaning }, { cleaning }, {} },
        { "marks free only, cleaning required", { markFree }, true, {}, {}, { free } },
        { "views only", { QStringLiteral("tables.view") }, false, {}, {}, {} },
    };
    const sandbox::SandboxTenant& tenant = session_.sandbox.service().store().tenants().front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule is changed in the service's data, and the loaded configuration is then
        // invalidated. Without that step the container could still hand out the rule of the case
        // before.
        session_.sandbox.service().pos().of(tenant).storeConfig["require_table_cleaning"] = c.requireCleaning;
        session_.container.invalidate(storeConfigProvider);
        // The role is waiter in each row, the manager ones included, so only the permission list
        // changes between them.
        shell_.setUser(test::shellUser(AppRole::waiter, c.permissions));
        auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"));
        // Having a value is not enough: a provider that is loading again can still hold its
        // previous value, and the cards would be read under the old rule.
        ASSERT_TRUE(waitUntil([&] {
            const AsyncValue<StoreConfig> config = session_.container.read(storeConfigProvider);
            return config.hasValue() && !config.isLoading();
        }));
        // Gives the screen a turn of the event loop to redraw its cards from the new configuration
        // before they are read.
        QCoreApplication::processEvents();
        const std::map<QString, QStringList> moves = offeredMoves(*screen);
        // at() throws for a table without a card, so a missing card fails the test instead of
        // passing as an empty list of moves.
        EXPECT_EQ(moves.at(QStringLiteral("T1")), c.freeTable);
        EXPECT_EQ(moves.at(QStringLiteral("T2")), c.occupiedTable);
        EXPECT_EQ(moves.at(QStringLiteral("T4")), c.cleaningTable);
    }
}

TEST_F(TablesScreensTest, NeedsCleaningIsSentFromTheStatusSheetAndConfirmed)
{
    // T4 waits for cleaning at first, and that status has no move to cleaning. Freeing it makes
    // the move available and is the first of the two requests counted below.
    runTask(repository_->updateTableStatus(tableId("T4"), QStringLiteral("free")));
    shell_.setUser(test::shellUser(AppRole::waiter,
        QStringList { QStringLiteral("tables.view"), QStringLiteral("tables.mark_cleaning") }));
    auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"));
    ASSERT_EQ(screen->view()->state(), AsyncView::State::content);
    TableStatusCard* card = cardOf(*screen, "T4");
    ASSERT_TRUE(card && card->editButton());
    card->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() != nullptr; }));
    auto* sheet = qobject_cast<TableStatusSheet*>(dialogs_->openSheet());
    ASSERT_TRUE(sheet);
    // A free table could also be marked occupied, but this user may only mark cleaning, so a
    // single tile is left.
    ASSERT_EQ(sheet->tiles().size(), 1);
    EXPECT_EQ(sheet->tiles().front()->title(), QStringLiteral("Needs cleaning"));
    // The title names the move and the subtitle the status it leads to, with the underscore of
    // needs_cleaning shown as a space.
    EXPECT_EQ(sheet->tiles().front()->subtitle(), QStringLiteral("needs cleaning"));
    const QMargins padding = sheet->layout()->contentsMargins();
    // Takes the smallest of the left, right and bottom margins, so one narrow side is enough to
    // fail. The top margin is not part of the check.
    EXPECT_GE(std::min({ padding.left(), padding.right(), padding.bottom() }), 16)
        << "the sheet's inner padding";
    sheet->tiles().front()->click();
    const QString path = u"/pos/tables/" + tableId("T4") + u"/status";
    // Two requests, because the repository call at the start of the test went to the same path.
    // The last one comes from the tile.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(path).size() == 2; }));
    EXPECT_EQ(requestsTo(path).back(), QStringLiteral(R"(POST {"status":"needs_cleaning"})"));
    // The request can be seen before the screen has dealt with its answer, so the message needs a
    // wait of its own.
    ASSERT_TRUE(waitUntil([&] {
        return !session_.feedback.messagesOf(FeedbackKind::info).empty()
            && session_.feedback.messagesOf(FeedbackKind::info).back() == u"T4 marked needs cleaning.";
    }));
    // The cards are drawn again from the service's answer.
    ASSERT_TRUE(waitUntil([&] {
        // The card is looked up afresh in each turn, since the redraw replaces the one that was
        // clicked.
        TableStatusCard* redrawn = cardOf(*screen, "T4");
        return redrawn && redrawn->statusChip()->text() == u"needs cleaning";
    }));
    // From needs_cleaning the only move is to free, which this user may not make, so the button is
    // gone.
    EXPECT_EQ(cardOf(*screen, "T4")->editButton(), nullptr);
}

// The WCAG contrast of `text` over `fill`.
double contrast(QColor text, QColor fill)
{
    // Relative luminance: each channel is first made linear, then the three are weighted, green
    // most and blue least. Black gives 0 and white gives 1. The alpha of a colour is ignored, so
    // callers must pass the fill as it looks on its surface.
    const auto luminance = [](QColor color) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
            + 0.0722 * channel(color.blueF());
    };
    const double a = luminance(text);
    const double b = luminance(fill);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // is at least 1. Black on white gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Each text only has to differ from the English one; its wording is not checked. A word that is
// rightly the same in both languages would therefore fail here.
TEST(TableStatusTextsTest, StatusWordsAndActionsHaveBuiltInTextsInTheFourIndianLanguages)
{
    const std::pair<const char*, const char*> words[] { { "table.status", "free" },
        { "table.status", "occupied" }, { "table.status", "billed" }, { "table.status", "needs_cleaning" },
        { "item.status", "pending" }, { "item.status", "new" }, { "item.status", "sent" },
        { "item.status", "preparing" }, { "item.status", "prepared" }, { "bill.status", "generated" },
        { "bill.status", "final" }, { "bill.status", "discarded" }, { "bill.status", "settled" } };
    const TableStatusAction actions[] { TableStatusAction::markOccupied(), TableStatusAction::markFree(),
        TableStatusAction::needsCleaning() };
    const AppTranslations english(QStringLiteral("en"));
    for (const char* code : { "ml", "hi", "ta", "bn" }) {
        const AppTranslations texts { QString::fromLatin1(code) };
        for (const auto& [prefix, value] : words) {
            const QString prefixText = QString::fromLatin1(prefix);
            const QString valueText = QString::fromLatin1(value);
            EXPECT_NE(statusValueLabel(texts, prefixText, valueText),
                statusValueLabel(english, prefixText, valueText))
                << code << " " << prefix << " " << value;
        }
        for (const TableStatusAction& action : actions) {
            // The comparison is with the English label that the action itself carries, such as
            // "Mark free".
            EXPECT_NE(tableActionTitle(texts, action), action.label)
                << code << " " << action.label.toStdString();
        }
    }
}

TEST(TableStatusColourTest, StatusChipsReadAtFourAndAHalfToOneOnTheDarkCardsAndSheets)
{
    // The dark theme is held to the ratio for four statuses, the light theme for occupied and
    // needs_cleaning.
    const std::pair<ThemeBrightness, std::vector<const char*>> checked[] {
        { ThemeBrightness::dark, { "free", "occupied", "billed", "needs_cleaning" } },
        { ThemeBrightness::light, { "occupied", "needs_cleaning" } },
    };
    for (const auto& [brightness, statuses] : checked) {
        const ThemeColors& colors = ThemeColors::forBrightness(brightness);
        for (const char* status : statuses) {
            const QColor ink = tableStatusColor(QString::fromLatin1(status), colors);
            // The same chip appears on cards and in sheets, and each surface gives it a different
            // fill, so both are measured.
            for (const QColor& surface : { colors.card, colors.sheet }) {
                // The chip's fill: its colour at 12 % over the surface.
                const double alpha = TintedChip::Look {}.fillAlpha;
                // Blends each channel into the opaque colour that the eye sees. At 0.12, an ink
                // channel of 1.0 over a surface channel of 0.5 gives 0.12 + 0.44 = 0.56.
                const QColor fill = QColor::fromRgbF(ink.redF() * alpha + surface.redF() * (1 - alpha),
                    ink.greenF() * alpha + surface.greenF() * (1 - alpha),
                    ink.blueF() * alpha + surface.blueF() * (1 - alpha));
                EXPECT_GE(contrast(ink, fill), 4.5)
                    << status << (brightness == ThemeBrightness::dark ? " dark " : " light ")
                    << surface.name().toStdString();
            }
        }
    }
}

// A table whose bill has money due is not freed: the screen says why and
// sends nothing, and the service refuses it too.
TEST_F(TablesScreensTest, ATableWithABillDueIsNotFreedAndTheScreenSaysWhy)
{
    const sandbox::SandboxTenant& tenant = session_.sandbox.service().store().tenants().front();
    // With the rule off, the move to free stays on offer, so the refusal below is due to the bill
    // and not to the cleaning rule.
    session_.sandbox.service().pos().of(tenant).storeConfig["require_table_cleaning"] = false;
    session_.container.invalidate(storeConfigProvider);
    billedOrder(tableId("T3"), 300);
    auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"));
    // Cards can be drawn before the store configuration has loaded, so the wait asks for the move
    // itself and not just for a button.
    ASSERT_TRUE(waitUntil([&] {
        TableStatusCard* card = cardOf(*screen, "T3");
        return card && card->editButton() && card->actions().contains(TableStatusAction::markFree());
    }));
    cardOf(*screen, "T3")->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() != nullptr; }));
    auto* sheet = qobject_cast<TableStatusSheet*>(dialogs_->openSheet());
    ASSERT_TRUE(sheet);
    const auto tiles = sheet->tiles();
    // The tile is found by its title, as its position depends on which other moves are offered.
    const auto freeing = std::find_if(
        tiles.begin(), tiles.end(), [](const auto* tile) { return tile->title() == u"Mark free"; });
    ASSERT_NE(freeing, tiles.end());
    (*freeing)->click();
    // Waiting for the warning shows that the click has been dealt with, which gives the check for
    // no requests below its meaning.
    ASSERT_TRUE(waitUntil([&] { return !session_.feedback.messagesOf(FeedbackKind::warning).empty(); }));
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::warning).back(),
        u"T3 has a bill due: a table is freed once its bills are paid.");
    const QString path = u"/pos/tables/" + tableId("T3") + u"/status";
    EXPECT_TRUE(requestsTo(path).isEmpty());
    EXPECT_TRUE(session_.feedback.messagesOf(FeedbackKind::info).empty());

    // Goes past the screen's own check straight to the service. The status read next shows that
    // the refused call changed nothing: the table is still billed.
    EXPECT_ANY_THROW(runTask(repository_->updateTableStatus(tableId("T3"), QStringLiteral("free"))));
    EXPECT_EQ(runTask(repository_->tableDetails(tableId("T3"))).table.status, u"billed");
}

TEST_F(TablesScreensTest, AMoveChosenAfterAnotherUserSignedInIsNotSent)
{
    auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"));
    TableStatusCard* card = cardOf(*screen, "T2");
    ASSERT_TRUE(card && card->editButton());
    card->editButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() != nullptr; }));
    // The user changes while the sheet is open, so the tile clicked below belongs to a choice that
    // was offered to the user before.
    shell_.setUser(test::shellUser(AppRole::manager, std::nullopt, QStringLiteral("Ravi Menon")));
    auto* sheet = qobject_cast<TableStatusSheet*>(dialogs_->openSheet());
    ASSERT_TRUE(sheet);
    sheet->tiles().front()->click();
    // Nothing signals that a request was not sent, so the test leaves 50 ms in which one could
    // appear.
    QTest::qWait(50);
    EXPECT_TRUE(requestsTo(u"/pos/tables/" + tableId("T2") + u"/status").isEmpty());
    EXPECT_TRUE(session_.feedback.messagesOf(FeedbackKind::info).empty());
}

TEST_F(TablesScreensTest, ACleanerWhoMayOnlyMarkFreeSeesEditStatusOnlyWhereFreeingIsOffered)
{
    shell_.setUser(test::shellUser(AppRole::cleaner,
        QStringList { QStringLiteral("tables.view_cleaning"), QStringLiteral("tables.mark_free") }));
    auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"));
    ASSERT_EQ(screen->view()->state(), AsyncView::State::content);
    // With tables.mark_free as the only move permission, the button shows which tables can be
    // freed: T2 is occupied and T4 waits for cleaning, while T1 is free already. T2 counts on
    // cleaning not being required; under that rule it would lose its button.
    const std::vector<std::pair<const char*, bool>> expected { { "T1", false }, { "T2", true },
        { "T3", false }, { "T4", true } };
    for (const auto& [name, editable] : expected) {
        SCOPED_TRACE(name);
        TableStatusCard* card = cardOf(*screen, name);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->editButton() != nullptr, editable);
    }
    EXPECT_EQ(cardOf(*screen, "T1")->comment(), QStringLiteral("Ready for new customers."));
}

TEST_F(TablesScreensTest, ATableLockedByAnotherSessionShowsWhoHoldsItAndOffersNothing)
{
    // The lock is taken through the fixture's own sign-in but under another session id. The
    // session decides whose lock it is, so the moves are withheld all the same.
    runTask(repository_->lockTable(tableId("T1"), QStringLiteral("pos-1-another-device")));
    auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"));
    // For a locked table the chip reads "locked" in place of the status, which makes it a sign
    // that the lock has reached the screen.
    ASSERT_TRUE(waitUntil([&] {
        TableStatusCard* card = cardOf(*screen, "T1");
        return card && card->statusChip()->text() == u"locked";
    }));
    TableStatusCard* card = cardOf(*screen, "T1");
    EXPECT_EQ(card->comment(), QStringLiteral("Order is being taken by Meera Nair (EMP-001)."));
    EXPECT_EQ(card->editButton(), nullptr);
    // T3 has no lock and keeps its button, so a lock withholds the moves of its own table only.
    ASSERT_TRUE(cardOf(*screen, "T3"));
    EXPECT_NE(cardOf(*screen, "T3")->editButton(), nullptr);

    // A tap elsewhere on a card opens the table.
    QTest::mouseClick(cardOf(*screen, "T3"), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(router_.current().location.path, u"/admin/tables/" + tableId("T3"));
}

// Each area's line counts its tables in the selected language; pictured in
// Hindi and Tamil at 900 and 1920 px.
TEST_F(TablesScreensTest, EachAreaCountsItsTablesInTheSelectedLanguage)
{
    // The theme is applied to the application and not to a screen, so it is set before the first
    // one is built.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    // Finds English left over in a label: a number followed by "table" or "tables", as in "3
    // tables", or an area name containing "Floor ".
    const QRegularExpression english(u"\\d+ tables?\\b|Floor "_qs);
    for (const char* language : { "hi", "ta" }) {
        const AppTranslations texts { QString::fromLatin1(language) };
        shell_.setTexts(texts);
        for (const int width : { 900, 1920 }) {
            const QString shot
                = QStringLiteral("tables_page_%1_%2").arg(QString::fromLatin1(language)).arg(width);
            SCOPED_TRACE(shot.toStdString());
            auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"), width);
            QStringList counted;
            for (const QWidget* area : screen->findChildren<QWidget*>(u"areaTables"_qs)) {
                // The expected number is taken from the cards drawn inside the area, so the line
                // is compared with what the user can count.
                const qsizetype tables = area->findChildren<TableStatusCard*>().size();
                for (const QLabel* label : area->findChildren<QLabel*>()) {
                    EXPECT_FALSE(label->text().contains(english)) << label->text().toStdString();
                    if (label->text().contains(texts.plural("tables.count", tables, "-", "-"))) {
                        counted.append(label->text());
                    }
                }
            }
            // Fails if the loops found no area or no matching label, in which case the checks
            // inside them would have passed without looking at anything.
            EXPECT_FALSE(counted.isEmpty());
            // Compared with an empty list instead of testing isEmpty(), so a failure prints the
            // faults themselves.
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
            EXPECT_FALSE(test::saveWidgetPng(screen.get(), shot).isEmpty());
        }
    }
    shell_.setTexts(AppTranslations(u"en"_qs));
}

TEST_F(TablesScreensTest, TheKeyboardStaysOnItsCardWhenTheCardsAreDrawnAgain)
{
    auto screen = open<TablesScreen>(QStringLiteral("/admin/tables"));
    ASSERT_TRUE(waitUntil([&] {
        TableStatusCard* card = cardOf(*screen, "T3");
        return card && card->editButton();
    }));
    // A QPointer becomes null when its widget is deleted. That is how the test learns that the old
    // card is gone, which a plain pointer could not tell.
    const QPointer<TableStatusCard> before = cardOf(*screen, "T3");
    before->editButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return before->editButton()->hasFocus(); }));

    // A new store configuration draws the cards again.
    session_.container.invalidate(storeConfigProvider);
    // The old card must be gone first. Until then it still holds the focus, and the next wait
    // could be met by it without any redraw.
    ASSERT_TRUE(waitUntil([&] { return !before; }));
    EXPECT_TRUE(waitUntil([&] {
        TableStatusCard* card = cardOf(*screen, "T3");
        return card && card->editButton() && card->editButton()->hasFocus();
    }));
}

TEST_F(TablesScreensTest, DetailsCountNoDiscardedBillAsOpenOrDueAndLeadToThePosAndTheBill)
{
    const QString table = tableId("T1");
    // 142.86 with 5 % tax is billed as 150.
    const PosBill discarded = billedOrder(table, 142.86);
    // Discarding the bill leaves its order in place, so the order can be billed once more. The
    // table ends up with one order and two bills, of which one counts.
    runTask(repository_->discardBill(discarded));
    // The order is optional on a bill and is dereferenced in the next step, so the test must stop
    // here if it is missing.
    ASSERT_TRUE(discarded.order);
    const PosBill payable = runTask(repository_->billOrder(*discarded.order));
    // The tax on 142.86 is 7.14, which makes 150.00. The balance due and the metric below are
    // compared with this figure.
    ASSERT_EQ(payable.balanceDue, 150);

    auto screen = open<TableDetailScreen>(u"/admin/tables/" + table);
    ASSERT_EQ(screen->view()->state(), AsyncView::State::content);
    // Finds the value label inside the named metric. Both lookups are used without a null check,
    // so the object names here must match those in the screen.
    const auto metric = [&](const char* name) {
        return screen->findChild<QWidget*>(QString::fromLatin1(name))
            ->findChild<QLabel*>(QStringLiteral("metricValue"))
            ->text();
    };
    EXPECT_EQ(metric("activeOrdersMetric"), QStringLiteral("1"));
    EXPECT_EQ(metric("openBillsMetric"), QStringLiteral("1"));
    EXPECT_EQ(metric("balanceDueMetric"), formatMoney(150));
    // Both bills are listed, the discarded one included, although the metric above counts only one
    // as open.
    EXPECT_EQ(screen->findChildren<QWidget*>(QStringLiteral("tableBillRow")).size(), 2);
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("tablePlace"))->text(),
        QStringLiteral("Ground Floor - 2 seats"));

    screen->findChild<QPushButton*>(QStringLiteral("editOrder"))->click();
    EXPECT_EQ(router_.current().routeName(), RouteNames::pos);
    // The POS learns which order to edit from the query of the route, so the id has to be that of
    // the order billed above.
    EXPECT_EQ(router_.current().location.query.value(QStringLiteral("editOrderId")), discarded.order->id);

    // The click above has moved the router to the POS, so the details are opened again. The first
    // screen lives until the new one is assigned.
    screen = open<TableDetailScreen>(u"/admin/tables/" + table);
    auto rows = screen->findChildren<QAbstractButton*>(QStringLiteral("tableBillRow"));
    ASSERT_EQ(rows.size(), 2);
    rows.back()->click();
    EXPECT_EQ(router_.current().routeName(), RouteNames::posBillDetails);
    // The query remembers that the bill was reached from the tables. Going back from the bill page
    // below then ends at the tables.
    EXPECT_EQ(router_.current().location.query.value(QStringLiteral("from")), QStringLiteral("tables"));
    // The page is built from the current route and not shown, since only its way back is tested.
    auto bill = std::make_unique<BillDetailScreen>(shell_, router_.current());
    bill->page()->goBack();
    EXPECT_EQ(router_.current().routeName(), RouteNames::tables);
}

TEST_F(TablesScreensTest, DetailsShowTheLockBannerForAnyLockAndCopyTheLink)
{
    runTask(repository_->lockTable(tableId("T3"), QStringLiteral("pos-1-another-device")));
    auto screen = open<TableDetailScreen>(u"/admin/tables/" + tableId("T3"));
    auto* banner = screen->findChild<QLabel*>(QStringLiteral("tableLockText"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->text(), QStringLiteral("Order is being taken by Meera Nair (EMP-001)."));
    screen->findChild<QPushButton*>(QStringLiteral("copyTableLink"))->click();
    // The clipboard is shared by the whole application, so it is read straight after the click.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), screen->tableLink());
    // The copied link points under /open/tables/ and not at the /admin/tables/ address on which
    // the screen itself was opened.
    EXPECT_TRUE(screen->tableLink().endsWith(u"/open/tables/" + tableId("T3")));
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::info).back(), QStringLiteral("Link copied."));
}

TEST_F(TablesScreensTest, PickingAFromDateReloadsAtOnceAndApplyWritesTheQuery)
{
    const QString table = tableId("T1");
    const QString path = u"/pos/tables/" + table + u"/sessions";
    auto screen = open<TableHistoryScreen>(u"/admin/tables/" + table + u"/history");
    EXPECT_EQ(screen->fromField()->text(), QStringLiteral("Any date"));
    EXPECT_EQ(screen->toField()->text(), QStringLiteral("Any date"));
    // Opening the screen sends one request with no query. The counts that follow are measured from
    // here, so a second request means a reload.
    ASSERT_EQ(session_.sandbox.requestsTo(path).size(), 1);
    EXPECT_EQ(session_.sandbox.requestsTo(path).back().query.toString(), QString());
    EXPECT_EQ(screen->view()->state(), AsyncView::State::empty);

    // Blank text counts as no customer. It is set before the reload so that the query below would
    // show it if it were passed on.
    screen->customerField()->setText(QStringLiteral("   "));
    screen->fromField()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() != nullptr; }));
    auto* picker = qobject_cast<DatePickerSheet*>(dialogs_->openSheet());
    ASSERT_TRUE(picker);
    // No from date is set yet, so the picker reaches back to the fixed first day.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    picker->calendar()->setSelectedDate(QDate(2026, 1, 5));
    picker->selectButton()->click();
    // The reload comes from picking the date alone; Apply has not been pressed at this point.
    ASSERT_TRUE(waitUntil([&] { return session_.sandbox.requestsTo(path).size() == 2; }));
    EXPECT_EQ(session_.sandbox.requestsTo(path).back().query.toString(), QStringLiteral("from=2026-01-05"));
    EXPECT_EQ(screen->fromField()->text(),
        QLocale(QStringLiteral("en")).toString(QDate(2026, 1, 5), QStringLiteral("ddd, MMM d")));

    // Apply is the step that puts the filters into the address. The blank customer is left out
    // there as well.
    screen->findChild<QPushButton*>(QStringLiteral("historyApply"))->click();
    EXPECT_EQ(router_.current().location.toString(), u"/admin/tables/" + table + u"/history?from=2026-01-05");

    // The to date's picker offers nothing before the from date.
    screen->toField()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() != nullptr; }));
    picker = qobject_cast<DatePickerSheet*>(dialogs_->openSheet());
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2026, 1, 5));
    // No to date is chosen yet, so the calendar opens on the first day it allows, which is the
    // from date.
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2026, 1, 5));
    dialogs_->dismissSheet();

    screen->findChild<QPushButton*>(QStringLiteral("historyClear"))->click();
    // Clear empties the address and the fields together, so a link copied afterwards holds no old
    // filter.
    EXPECT_EQ(router_.current().location.toString(), u"/admin/tables/" + table + u"/history");
    EXPECT_EQ(screen->fromField()->text(), QStringLiteral("Any date"));
}

TEST_F(TablesScreensTest, ADateFromTheLinkAfterTodayOpensThePickerOnToday)
{
    const QString table = tableId("T1");
    // 2999-01-01 is a real date and is kept as the filter, though it lies ahead. "soon" is no
    // date, so it is dropped and the to field reads as not set.
    auto screen = open<TableHistoryScreen>(u"/admin/tables/" + table + u"/history?from=2999-01-01&to=soon");
    EXPECT_EQ(screen->filters().from, QDate(2999, 1, 1));
    EXPECT_EQ(screen->toField()->text(), QStringLiteral("Any date"));
    screen->fromField()->click();
    ASSERT_TRUE(waitUntil([&] { return dialogs_->openSheet() != nullptr; }));
    auto* picker = qobject_cast<DatePickerSheet*>(dialogs_->openSheet());
    ASSERT_TRUE(picker);
    // The picker's today is the restaurant's business day, not the machine's date.
    const QDate today = BusinessClock::businessDate(Clock::current().now());
    // The picker moves the date from the link back to the last day it offers, while the filter
    // checked above keeps the date as given.
    EXPECT_EQ(picker->calendar()->selectedDate(), today);
    EXPECT_EQ(picker->calendar()->maximumDate(), today);
    dialogs_->dismissSheet();
}

TEST_F(TablesScreensTest, ACompletedSessionOpensItsOrdersAndBills)
{
    const QString table = tableId("T1");
    const PosBill bill = billedOrder(table, 40);
    // The order of these steps matters: the bill is paid in full first, because a table with a
    // bill due is not freed. Once the table is free, its visit is found in the history.
    runTask(repository_->settleBillWithPayments(
        bill, { { QStringLiteral("cash"), bill.balanceDue, std::nullopt } }));
    runTask(repository_->updateTableStatus(table, QStringLiteral("free")));
    auto screen = open<TableHistoryScreen>(u"/admin/tables/" + table + u"/history");
    ASSERT_EQ(screen->view()->state(), AsyncView::State::content);
    PickerList* list = screen->sessionList();
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(list->rows().front().title, QStringLiteral("Walk-in customer"));
    // Only the end of the subtitle is compared, from the line break on. What comes before it is
    // left open.
    EXPECT_TRUE(list->rows().front().subtitle.endsWith(
        u"\n1 orders - 1 bills - " + formatMoney(bill.balanceDue) + u" paid"));
    // The badge shows the grand total of the bills, while the subtitle above gives the amount
    // paid. They are equal here only because the bill was settled in full.
    EXPECT_EQ(list->rows().front().badge, formatMoney(bill.grandTotal));
    // Opens the row by keyboard: Return acts on the current row of the focused list, so both are
    // set first.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    // The sheet opens first and fills in its orders and bills later, so the wait asks for the
    // label with the total and not just for the sheet.
    ASSERT_TRUE(waitUntil([&] {
        return dialogs_->openSheet()
            && dialogs_->openSheet()->findChild<QLabel*>(QStringLiteral("sessionBillsTotal"));
    }));
    EXPECT_EQ(dialogs_->openSheet()->findChild<QLabel*>(QStringLiteral("sessionBillsTotal"))->text(),
        u"1 bills - " + formatMoney(bill.grandTotal));
    // The line shows the item's price of 40, while the total above is taken from the bill's grand
    // total.
    EXPECT_EQ(dialogs_->openSheet()->findChild<QLabel*>(QStringLiteral("sessionLineAmount"))->text(),
        formatMoney(40));
    dialogs_->dismissSheet();
}

// The three screens in every language at a narrow and a wide window, light
// and dark, with a table that has an order, a bill, a lock and a past session.
TEST_F(TablesScreensTest, TheScreensFitInEveryLanguage)
{
    const QString table = tableId("T1");
    // The visits have to be made in this order. The first is paid and freed to become a past
    // session; only then is the second order billed, which leaves T1 with an open bill, and the
    // lock comes last.
    const PosBill past = billedOrder(table, 40);
    runTask(repository_->settleBillWithPayments(
        past, { { QStringLiteral("cash"), past.balanceDue, std::nullopt } }));
    runTask(repository_->updateTableStatus(table, QStringLiteral("free")));
    billedOrder(table, 240);
    runTask(repository_->lockTable(table, QStringLiteral("pos-1-another-device")));
    const std::vector<std::pair<const char*, QString>> screens {
        { "tables", QStringLiteral("/admin/tables") }, { "table_details", u"/admin/tables/" + table },
        { "table_history", u"/admin/tables/" + table + u"/history" }
    };
    // Two themes, five languages, two widths and three screens make 60 pictures. The name of each
    // holds all four values, so none overwrites another and a failure tells its combination.
    for (const auto brightness : { ThemeBrightness::light, ThemeBrightness::dark }) {
        AppTheme(brightness).apply(*qApp);
        for (const char* code : { "en", "ml", "hi", "ta", "bn" }) {
            shell_.setTexts(AppTranslations(QString::fromLatin1(code)));
            for (const int width : { 900, 1280 }) {
                for (const auto& [name, location] : screens) {
                    const QString shot = QStringLiteral("%1_%2_%3_%4")
                                             .arg(QString::fromLatin1(name))
                                             .arg(brightness == ThemeBrightness::dark ? u"dark" : u"light")
                                             .arg(QString::fromLatin1(code))
                                             .arg(width);
                    SCOPED_TRACE(shot.toStdString());
                    // The three screen types share only their QWidget base here. Each is destroyed
                    // at the end of its turn, so the next one opens alone.
                    std::unique_ptr<QWidget> screen;
                    // The end of the address picks the type: /history, then /tables, and anything
                    // else is the details of one table. The type has to match the address, as the
                    // screen is built from the router's location.
                    if (location.endsWith(u"/history")) {
                        screen = open<TableHistoryScreen>(location, width);
                    } else if (location.endsWith(u"/tables")) {
                        screen = open<TablesScreen>(location, width);
                    } else {
                        screen = open<TableDetailScreen>(location, width);
                    }
                    // The picture first: the check tabs through the controls, scrolling the page.
                    EXPECT_FALSE(test::saveWidgetPng(screen.get(), shot).isEmpty());
                    EXPECT_EQ(test::layoutFaults(screen.get()), QStringList());
                }
            }
        }
    }
}

// The status, date and session sheets in every language, light and dark.
TEST_F(TablesScreensTest, TheSheetsFitInEveryLanguage)
{
    // The local variable hides the fixture's method of the same name, hence the this-> in the
    // call.
    const QString tableId = this->tableId("T1");
    const PosBill past = billedOrder(tableId, 40);
    runTask(repository_->settleBillWithPayments(
        past, { { QStringLiteral("cash"), past.balanceDue, std::nullopt } }));
    runTask(repository_->updateTableStatus(tableId, QStringLiteral("free")));
    // The session sheet is opened for a particular session, so its id is read back from the
    // service. Exactly one is expected from the visit settled above.
    const QList<TableSessionSummary> sessions = runTask(repository_->tableSessions({ .tableId = tableId }));
    ASSERT_EQ(sessions.size(), 1);
    // Made by hand and not stored in the service. The status sheet is given the table and its
    // moves directly, so T1's state plays no part in it.
    DiningTable table;
    table.name = QStringLiteral("T2");
    table.status = QStringLiteral("occupied");
    const QList<TableStatusAction> moves { TableStatusAction::markFree(),
        TableStatusAction::needsCleaning() };
    const QDate today = QDate::currentDate();
    for (const auto brightness : { ThemeBrightness::light, ThemeBrightness::dark }) {
        AppTheme(brightness).apply(*qApp);
        for (const char* code : { "en", "ml", "hi", "ta", "bn" }) {
            const AppTranslations texts { QString::fromLatin1(code) };
            // Each entry makes a new sheet when it is called, so the sheet is built under the
            // current theme and language. The lambdas capture by reference and are called within
            // the same turn of the loop, while those variables still exist.
            const std::vector<std::pair<const char*, std::function<QWidget*()>>> sheets {
                { "table_status_sheet",
                    [&] {
                        // The callbacks of this sheet and of the date picker do nothing, because
                        // no choice is made here: only the layout is tested.
                        return new TableStatusSheet(texts, table, moves, true, [](TableStatusAction) {});
                    } },
                { "date_picker_sheet",
                    [&] {
                        return new DatePickerSheet(texts,
                            { texts.t("common.from_date", "From date"), QDate(2020, 1, 1), today, today },
                            [](QDate) {});
                    } },
                { "table_session_sheet",
                    [&] {
                        return new TableSessionSheet(session_.container, texts,
                            { tableId, sessions.front().id }, QStringLiteral("Walk-in customer"));
                    } },
            };
            for (const auto& [name, make] : sheets) {
                const QString shot = QStringLiteral("%1_%2_%3")
                                         .arg(QString::fromLatin1(name))
                                         .arg(brightness == ThemeBrightness::dark ? u"dark" : u"light")
                                         .arg(QString::fromLatin1(code));
                SCOPED_TRACE(shot.toStdString());
                // The makers return a bare pointer to a widget without a parent, so the test takes
                // ownership and deletes the sheet at the end of each turn.
                std::unique_ptr<QWidget> sheet(make());
                // The sheet stands alone here, without a dialog behind it, so it has to paint its
                // own background for the picture.
                sheet->setAutoFillBackground(true);
                // heightForWidth gives -1 when the height does not depend on the width. Taking the
                // larger value then falls back to the size hint, and otherwise leaves room for
                // text wrapped at 560 px.
                sheet->resize(560, std::max(sheet->heightForWidth(560), sheet->sizeHint().height()));
                sheet->show();
                QApplication::setActiveWindow(sheet.get());
                EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
                // The session sheet is the only one of the three that is waited for: its total
                // appears once the data has loaded. The other two meet the condition at once.
                const bool loads = std::string_view(name) == "table_session_sheet";
                EXPECT_TRUE(waitUntil([&] {
                    return !loads || sheet->findChild<QLabel*>(QStringLiteral("sessionBillsTotal"));
                }));
                QTest::qWait(20);
                EXPECT_FALSE(test::saveWidgetPng(sheet.get(), shot).isEmpty());
                EXPECT_EQ(test::layoutFaults(sheet.get()), QStringList());
            }
        }
    }
}

} // namespace
} // namespace dovrenta
