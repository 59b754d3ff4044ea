// The page frame as users see it, saved as PNG screenshots: wide and narrow,
// light and dark, and in Tamil; the title and the navigation must show whole.
#include "layout_check.h"
#include "run_task.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/language_picker.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/offline_status_banner.h"
#include "shared/widgets/role_bottom_navigation.h"
#include "shared/widgets/role_navigation_rail.h"
#include "shared/widgets/section_header.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/themed_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Builds the admin dashboard over a fake shell, so that a test chooses language, width and extra
// actions and gets back a page that is already shown. The container comes before the router, whose
// guard is made from it.
class AppPageGalleryTest : public test::ThemedTest {
protected:
    std::unique_ptr<AppPage> dashboard(const AppTranslations& texts, int width, QList<QWidget*> actions = {})
    {
        // The shell supplies the frame's texts and the widgets below get the same object, so frame
        // and content change language together. It has to be set before the page is built.
        shell.setTexts(texts);
        auto* stats = new QWidget;
        auto* row = new QHBoxLayout(stats);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        row->addWidget(
            new StatCard(texts, QStringLiteral("Orders"), QStringLiteral("42"), AppIcon::receiptLong));
        row->addWidget(new StatCard(
            texts, QStringLiteral("Today Sales"), QStringLiteral("₹1,24,560"), AppIcon::barChart));
        row->addWidget(
            new StatCard(texts, QStringLiteral("Delivered"), QStringLiteral("18"), AppIcon::deliveryTruck));
        AppPageOptions options { .title = QStringLiteral("Admin Dashboard"),
            .children = { new SectionHeader(texts, QStringLiteral("Today's delivery overview"),
                              QStringLiteral("Manage active delivery work")),
                stats },
            .actions = std::move(actions) };
        // The refresh does nothing, but setting it gives the page a Refresh button, so the title
        // is measured beside a fuller top bar.
        options.onRefresh = []() -> QCoro::Task<> { co_return; };
        // The page is built from router.current(), so the route has to be in place first.
        router.go(RouteNames::adminDashboard);
        auto page = std::make_unique<AppPage>(shell, router.current(), std::move(options));
        page->resize(width, 720);
        page->show();
        return page;
    }

    ProviderContainer container { test::shellStateInTestHands() };
    test::FakeShellServices shell { container, router };
    AppRouter router { test::guardOver(container) };
};

TEST_F(AppPageGalleryTest, FrameInBothLayoutsThemesAndInTamil)
{
    shell.setUser(test::shellUser(AppRole::admin));
    // The Tamil shots sit on both sides of the layout switch: 900 is the narrowest wide layout and
    // 899 the widest narrow one.
    const struct {
        const char* name;
        ThemeBrightness brightness;
        const char* language;
        int width;
    } shots[] = {
        { "app_page_wide_light", ThemeBrightness::light, "en", 1280 },
        { "app_page_narrow_light", ThemeBrightness::light, "en", 420 },
        { "app_page_wide_dark", ThemeBrightness::dark, "en", 1280 },
        { "app_page_narrow_dark", ThemeBrightness::dark, "en", 420 },
        { "app_page_wide_tamil", ThemeBrightness::light, "ta", 900 },
        { "app_page_narrow_tamil", ThemeBrightness::dark, "ta", 899 },
    };
    for (const auto& shot : shots) {
        AppTheme(shot.brightness).apply(*qApp);
        auto page = dashboard(AppTranslations(QString::fromLatin1(shot.language)), shot.width);
        // Lets the posted layout and resize events run; before that the title may not have its
        // final width, and isElided() would answer for the wrong one.
        QCoreApplication::processEvents();
        // The title is found by its object name, so renaming it in AppPage means renaming it in
        // these tests too.
        const auto* title = page->findChild<ElidedLabel*>(QStringLiteral("pageTitle"));
        EXPECT_FALSE(title->isElided()) << shot.name;
        // An empty result means the picture was not saved, so each shot also checks that its file
        // was written.
        EXPECT_FALSE(test::saveWidgetPng(page.get(), QString::fromLatin1(shot.name)).isEmpty());
    }
}

// Compares the top bar with and without unsent writes, in five languages and two wide widths. The
// count may appear and go, but must not move the page's own action or shorten the title.
TEST_F(AppPageGalleryTest, TheTopBarCountsTheWritesThatHaveNotReachedTheServiceQuietly)
{
    shell.setUser(test::shellUser(AppRole::admin));
    AppTheme(ThemeBrightness::light).apply(*qApp);
    const QueuedWrite write { .id = u"queue_1"_qs, .method = u"POST"_qs, .path = u"/expenses"_qs };
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        for (const int width : { 900, 1280 }) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
            // Every round starts with nothing unsent, which the hidden badge below depends on.
            shell.offline = {};
            // Made anew for each page because the button is handed over with the page's actions
            // and cannot serve the next one.
            QToolButton* add = AppPage::iconAction(AppIcon::add, u"Add"_qs);
            auto page = dashboard(AppTranslations(QString::fromLatin1(language)), width, { add });
            test::settleLayouts();
            EXPECT_FALSE(page->unsentBadge()->isVisible());
            // Position and size are taken in page coordinates, so any shift or resize shows up
            // when the badge appears.
            const QRect addBefore(add->mapTo(page.get(), QPoint(0, 0)), add->size());
            shell.offline.pending = 3;
            // The badge adds the writes of other members to the user's own: 3 pending and 1 queued
            // by Meera give the 4 expected in the sentence below.
            shell.offline.others = { MemberWrites { u"m2"_qs, u"Meera"_qs, { write } } };
            // The offline fields are plain data set from outside, so this signal is what tells the
            // page to read them again.
            Q_EMIT shell.statusChanged();
            test::settleLayouts();
            ASSERT_TRUE(page->unsentBadge()->isVisible());
            EXPECT_EQ(QRect(add->mapTo(page.get(), QPoint(0, 0)), add->size()), addBefore)
                << "the page's own action keeps its place beside the count";
            // The expected sentence comes from the same translation key, with the English text as
            // fallback, so the check holds in all five languages without a list of their wordings.
            const QString sentence = AppTranslations(QString::fromLatin1(language))
                                         .t("sync.unsent.count", "{count} changes not sent yet")
                                         .replace(u"{count}"_qs, u"4"_qs);
            EXPECT_EQ(page->unsentBadge()->toolTip(), sentence);
            EXPECT_EQ(page->unsentBadge()->accessibleName(), sentence);
            // A layout short of room may squeeze the badge below its size hint, which would cut
            // the count.
            EXPECT_GE(page->unsentBadge()->width(), page->unsentBadge()->sizeHint().width()) << "shown whole";
            EXPECT_FALSE(page->findChild<ElidedLabel*>(QStringLiteral("pageTitle"))->isElided());
            EXPECT_FALSE(test::saveWidgetPng(page.get(),
                QStringLiteral("app_page_unsent_%1_%2").arg(QString::fromLatin1(language)).arg(width))
                             .isEmpty());
            shell.offline = {};
            Q_EMIT shell.statusChanged();
            EXPECT_FALSE(page->unsentBadge()->isVisible()) << "gone once everything went out";
        }
    }
}

// Takes pictures of what opens over the page. The narrow shot opens the sheet from the bottom bar;
// the wide one has no such bar, so it opens the language picker and shows the sidebar's account
// menu as well.
TEST_F(AppPageGalleryTest, SheetsMenuAndBannerOverThePage)
{
    shell.setUser(test::shellUser(AppRole::admin));
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
    } shots[] = {
        { "shell_overlays_light", ThemeBrightness::light, 1280 },
        { "shell_overlays_dark_narrow", ThemeBrightness::dark, 420 },
    };
    const auto dialogs = std::make_shared<ThemedDialogs>();
    // Holds the picker's task beyond the round that starts it. Nothing waits for it, because the
    // sheet is left open and no language is chosen.
    QCoro::Task<> picking;
    for (const auto& shot : shots) {
        AppTheme(shot.brightness).apply(*qApp);
        auto page = dashboard(AppTranslations(QStringLiteral("en")), shot.width);
        // The banner takes over the page, so the unique_ptr must let go of it; keeping it would
        // delete the page twice.
        OfflineStatusBanner banner(page.release(), {}, dialogs);
        banner.resize(shot.width, 720);
        banner.setStatus({ .pending = 3, .failed = 1 });
        banner.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(test::saveWidgetPng(&banner, QString::fromLatin1(shot.name) + u"_banner").isEmpty());

        // The cast holds because the banner's child is the very page passed to its constructor.
        auto* shown = static_cast<AppPage*>(banner.child());
        if (shown->bottomNavigation()) {
            // The last entry is More, which opens a sheet instead of going to a route.
            shown->bottomNavigation()->entries().last()->click();
        } else {
            picking = showAppLanguagePicker(dialogs, shown, {});
        }
        QCoreApplication::processEvents();
        // The sheet has to be a descendant of the banner, or the picture of the banner would not
        // contain it.
        EXPECT_TRUE(banner.findChild<ModalBottomSheet*>());
        EXPECT_FALSE(test::saveWidgetPng(&banner, QString::fromLatin1(shot.name) + u"_sheet").isEmpty());
        if (shown->sidebar()) {
            QMenu* menu = shown->sidebar()->accountMenu();
            // The menu is drawn without being opened, so it has to be given its size by hand
            // before it is measured and saved.
            menu->adjustSize();
            EXPECT_GE(menu->width(), 224);
            EXPECT_FALSE(
                test::saveWidgetPng(menu, QString::fromLatin1(shot.name) + u"_account_menu").isEmpty());
        }
    }
}

// The account menu shows each row's whole label in every language: the room
// a row leaves its label (beside the icon, and the arrow of Language) holds
// the label as painted, to the fraction of a pixel.
TEST_F(AppPageGalleryTest, TheAccountMenuShowsEveryLabelWhole)
{
    shell.setUser(test::shellUser(AppRole::admin));
    AppTheme(ThemeBrightness::light).apply(*qApp);
    // Pixels taken up to the start of the label, 45 in all. With the end padding of 12, a row 300
    // wide leaves 243 for its label, and the Language row, with its arrow of 28, leaves 215.
    constexpr int besideIcon = 12 + 21 + 12;
    constexpr int endPadding = 12;
    constexpr int arrow = 28;
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        SCOPED_TRACE(language);
        auto page = dashboard(AppTranslations(QString::fromLatin1(language)), 1280);
        ASSERT_NE(page->sidebar(), nullptr);
        // Declared after the page, so the menu is deleted first at the end of each round.
        std::unique_ptr<QMenu> menu(page->sidebar()->accountMenu());
        // popup() returns at once, where exec() would block the test until the menu closed.
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
        for (QAction* action : menu->actions()) {
            auto* item = qobject_cast<QWidgetAction*>(action);
            // Rows drawn by a widget of their own are measured; other kinds of menu entry have no
            // such row and are passed over.
            if (item == nullptr) {
                continue;
            }
            QWidget* row = item->defaultWidget();
            QFont font = row->font();
            // Must match the size and weight the row paints its label with. If the row's font
            // changes and this does not, the check measures the wrong text width.
            font.setPixelSize(14);
            font.setBold(true);
            const int room = row->width() - besideIcon - endPadding
                - (action->objectName() == u"accountLanguage" ? arrow : 0);
            // The fractional metrics matter here: a label of 243.4 pixels does not fit into 243,
            // though a rounded width would say it does.
            EXPECT_LE(QFontMetricsF(font).horizontalAdvance(action->text()), room)
                << action->text().toStdString();
        }
        EXPECT_FALSE(test::saveWidgetPng(
            menu.get(), QStringLiteral("account_menu_%1").arg(QString::fromLatin1(language)))
                         .isEmpty());
    }
}

// On a desktop the offline notice ends where the page's column ends, also
// where the column stands centred in a wide window.
TEST_F(AppPageGalleryTest, TheOfflineNoticeEndsWithThePagesColumn)
{
    shell.setUser(test::shellUser(AppRole::admin));
    AppTheme(ThemeBrightness::light).apply(*qApp);
    const auto dialogs = std::make_shared<ThemedDialogs>();
    for (const char* code : { "hi", "ta" }) {
        // 900 is the narrowest wide layout, while 1920 leaves the column centred with space on
        // both sides, where a notice tied to the window's edge would stick out.
        for (const int width : { 900, 1280, 1920 }) {
            const QString shot
                = QStringLiteral("offline_notice_%1_%2").arg(QString::fromLatin1(code)).arg(width);
            SCOPED_TRACE(shot.toStdString());
            auto page = dashboard(AppTranslations(QString::fromLatin1(code)), width);
            OfflineStatusBanner banner(page.release(), {}, dialogs);
            // The banner holds texts of its own, apart from those dashboard() gave the shell, so
            // it needs the language as well.
            banner.setTexts(AppTranslations(QString::fromLatin1(code)));
            banner.resize(width, 900);
            banner.setStatus({ .pending = 3, .failed = 1 });
            banner.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&banner));
            // The section header fills the column's width, so its right edge stands for the
            // column's edge.
            const QWidget* header = banner.findChild<SectionHeader*>();
            ASSERT_NE(header, nullptr);
            // Maps the right edge into the banner's coordinates, because the two widgets have
            // different parents and their own x values cannot be compared.
            const auto rightOf = [&banner](const QWidget* widget) {
                return widget->mapTo(&banner, QPoint(widget->width(), 0)).x();
            };
            // The notice may follow the column a few layout passes later, so the edges are polled
            // until they agree. On failure both positions are printed.
            EXPECT_TRUE(test::waitUntil([&] { return rightOf(banner.notice()) == rightOf(header); }))
                << rightOf(banner.notice()) << " " << rightOf(header);
            EXPECT_FALSE(test::saveWidgetPng(&banner, shot).isEmpty());
            EXPECT_EQ(test::clippedTextsOf(&banner), QStringList());
        }
    }
}

} // namespace
} // namespace dovrenta
