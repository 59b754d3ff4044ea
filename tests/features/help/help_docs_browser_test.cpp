#include "app/route_screens.h"
#include "core/database/local_database_provider.h"
#include "features/help/data/built_in_help_catalog.h"
#include "features/help/data/help_docs_repository.h"
#include "features/help/presentation/help_article_view.h"
#include "features/help/presentation/help_docs_browser.h"
#include "features/help/presentation/help_docs_floating_button.h"
#include "features/help/presentation/help_docs_screen.h"
#include "features/help/presentation/help_docs_session.h"
#include "features/help/presentation/help_result_list.h"
#include "features/help/presentation/show_help_docs.h"
#include "shared/router/route_names.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/refreshable_page_body.h"
#include "support/clipped_texts.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUuid>

#include <algorithm>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::shellUser;

// The catalogue that the sandbox serves in `code`.
HelpDocsCatalog sandboxCatalog(const char* code)
{
    QFile file(QStringLiteral(":/sandbox/seed/help_docs.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return HelpDocsCatalog::fromJson(json::readObject(json::parse(file.readAll()).value_or(Json()), code));
}

// The shell's Help action, as the application wires it.
class HelpShell : public test::FakeShellServices {
public:
    using FakeShellServices::FakeShellServices;

    void showHelp(QWidget* from, const QString& routeName, const QString& title) override
    {
        showHelpDocs(*this, from, routeName, title);
    }
};

class HelpDocsBrowserTest : public test::ThemedTest {
protected:
    HelpDocsBrowserTest()
    {
        AppTheme::light().apply(*qApp);
        window.resize(1280, 860);
        window.show();
        shell.setUser(shellUser(AppRole::admin));
    }

    void showPage(const QString& routeName)
    {
        router.go(routeName);
        delete page;
        page = buildRouteScreen(shell, router.current());
        page->setParent(&window);
        page->setGeometry(window.rect());
        page->show();
    }

    HelpDocsBrowser* openBrowser()
    {
        QToolButton* help = page->findChild<AppPage*>() ? page->findChild<AppPage*>()->helpButton()
                                                        : qobject_cast<AppPage*>(page)->helpButton();
        help->click();
        return window.findChild<HelpDocsBrowser*>();
    }

    static QString shownTitle(HelpDocsBrowser* browser)
    {
        const auto* title = browser->articleView()->findChild<QLabel*>(QStringLiteral("helpArticleTitle"));
        return title ? title->text() : QString();
    }

    // Whether the shown article's title is on screen, laid out inside the article pane.
    static bool titleShows(HelpDocsBrowser* browser)
    {
        const HelpArticleView* pane = browser->articleView();
        const auto* title = pane->findChild<QLabel*>(QStringLiteral("helpArticleTitle"));
        if (title == nullptr || !title->isVisible()) {
            return false;
        }
        const QRect shown(title->mapTo(pane, QPoint(0, 0)), title->size());
        return !shown.isEmpty() && pane->rect().contains(shown);
    }

    // Whether every page frame in the window has laid out its present form:
    // a sidebar stands the frame's full height at its left edge, the body beside it.
    bool framesLaidOut() const
    {
        const QList<AppPage*> frames = window.findChildren<AppPage*>();
        return std::all_of(frames.cbegin(), frames.cend(), [](const AppPage* frame) {
            const QWidget* sidebar = frame->sidebar();
            return sidebar == nullptr
                || (sidebar->geometry() == QRect(0, 0, sidebar->width(), frame->height())
                    && frame->body()->x() == sidebar->width());
        });
    }

    HelpDocsSession session() { return container.read(helpDocsSessionProvider); }

    HelpDocsCatalog catalog = sandboxCatalog("en");
    std::vector<Override> overrides()
    {
        std::vector<Override> all = test::shellStateInTestHands();
        all.push_back(localDatabaseProvider.overrideWithValue(
            LocalDatabase::forTenant(QUuid::createUuid().toString(QUuid::WithoutBraces))));
        all.push_back(helpDocsCatalogProvider.overrideWith([this](Ref& ref) -> QCoro::Task<HelpDocsCatalog> {
            const bool malayalam = ref.watch(test::testTextsProvider).localeCode() == u"ml";
            co_return malayalam ? sandboxCatalog("ml") : catalog;
        }));
        return all;
    }

    ProviderContainer container { overrides() };
    AppRouter router { test::guardOver(container) };
    HelpShell shell { container, router };
    QWidget window;
    QWidget* page = nullptr;
    HelpDocsFloatingButton* restore = new HelpDocsFloatingButton(shell, &window);
};

// The sample's steps for a bill name what the POS screen offers, in each of its
// languages: the Item field and Add, then Pay with the two ways its payment sheet
// collects (UPI and cash), and no card.
TEST(HelpSampleTest, ThePosBillStepsNameWhatThePosScreenOffers)
{
    for (const char* code : { "en", "ml" }) {
        SCOPED_TRACE(code);
        const AppTranslations texts { QString::fromLatin1(code) };
        const HelpDocsCatalog catalog = sandboxCatalog(code);
        const auto article = std::find_if(catalog.articles.cbegin(), catalog.articles.cend(),
            [](const HelpArticle& each) { return each.id == u"pos-take-bill"; });
        ASSERT_NE(article, catalog.articles.cend());
        ASSERT_GE(article->steps.size(), 3);
        const QString add = article->steps[1].body;
        const QString pay = article->steps[2].body;
        for (const auto& [key, english] :
            { std::pair { "pos.item.name", "Item" }, { "common.add", "Add" } }) {
            EXPECT_TRUE(add.contains(texts.t(QString::fromLatin1(key), QString::fromLatin1(english))))
                << key << ": " << add.toStdString();
        }
        for (const auto& [key, english] :
            { std::pair { "pos.settle", "Pay" }, { "payment.upi", "UPI" }, { "payment.cash", "Cash" } }) {
            EXPECT_TRUE(pay.contains(texts.t(QString::fromLatin1(key), QString::fromLatin1(english))))
                << key << ": " << pay.toStdString();
        }
        EXPECT_FALSE(pay.contains(texts.t(u"payment.card"_qs, u"Card"_qs))) << pay.toStdString();
    }
}

TEST_F(HelpDocsBrowserTest, HelpOnThePosPageOpensThePosArticle)
{
    showPage(RouteNames::pos);
    HelpDocsBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(shownTitle(browser), QStringLiteral("Take a bill at the counter"));
    EXPECT_EQ(session().currentRouteName, RouteNames::pos);
    EXPECT_TRUE(browser->isSideBySide()) << "a dialog of 1040 px stands results beside the article";
    EXPECT_TRUE(browser->searchField()->hasFocus()
        || QTest::qWaitFor([&] { return browser->searchField()->hasFocus(); }));
    EXPECT_EQ(browser->findChild<QLabel*>(QStringLiteral("helpSubtitle"))->text(),
        QStringLiteral("Suggestions are prioritized for POS Billing."));

    // Typing clears the selection: the best result for the query shows at once.
    QTest::keyClicks(browser->searchField(), QStringLiteral("printer"));
    EXPECT_EQ(session().query, QStringLiteral("printer"));
    EXPECT_EQ(shownTitle(browser), QStringLiteral("Receipt does not print"));

    // A step on a screen the user may not open leaves a gap in the numbers.
    shell.setUser(shellUser(AppRole::waiter, QStringList { "pos.access" }));
    EXPECT_EQ(shownTitle(browser), QStringLiteral("Receipt does not print"));
    EXPECT_NE(browser->articleView()->findChild<QWidget*>(QStringLiteral("helpLimitedAccess")), nullptr);
    EXPECT_EQ(browser->articleView()->findChildren<QWidget*>(QStringLiteral("helpStep")).size(), 2);
    EXPECT_TRUE(browser->articleView()->findChildren<QPushButton*>(QStringLiteral("helpAction")).isEmpty())
        << "the only action opens the printing settings";

    // A query that matches nothing.
    browser->searchField()->clear();
    QTest::keyClicks(browser->searchField(), QStringLiteral("zebra"));
    const auto* noMatch = browser->articleView()->findChild<EmptyState*>();
    ASSERT_NE(noMatch, nullptr);
    EXPECT_EQ(noMatch->shownTitle(), QStringLiteral("No matching help"));
    const auto* noArticles = browser->findChild<EmptyState*>(QStringLiteral("helpResultsEmpty"));
    ASSERT_NE(noArticles, nullptr);
    EXPECT_EQ(noArticles->shownTitle(), QStringLiteral("No help articles"));
    EXPECT_TRUE(browser->results()->isHidden());
}

TEST_F(HelpDocsBrowserTest, MinimiseAndRestoreThroughTheFloatingButton)
{
    showPage(RouteNames::pos);
    HelpDocsBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(restore->isHidden());
    QTest::keyClicks(browser->searchField(), QStringLiteral("receipt"));
    browser->results()->setCurrentIndex(browser->results()->model()->index(1, 0));
    Q_EMIT browser->results()->activated(browser->results()->currentIndex());
    const HelpDocsSession chosen = session();
    ASSERT_TRUE(chosen.selectedArticleId);

    browser->minimizeButton()->click();
    QTest::qWait(0);
    EXPECT_TRUE(session().isMinimized);
    EXPECT_FALSE(window.findChild<ModalBottomSheet*>() && window.findChild<ModalBottomSheet*>()->isVisible());
    EXPECT_TRUE(restore->isVisible());
    EXPECT_EQ(restore->text(), QStringLiteral("Help"));
    EXPECT_EQ(restore->accessibleName(), QStringLiteral("Restore Help Docs"));

    // Another page: the button stays and brings back the help of the POS page.
    showPage(RouteNames::kitchen);
    EXPECT_TRUE(restore->isVisible());
    restore->click();
    HelpDocsBrowser* restored = window.findChild<HelpDocsBrowser*>();
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(session().isMinimized);
    EXPECT_TRUE(restore->isHidden());
    EXPECT_EQ(session().currentRouteName, RouteNames::pos);
    EXPECT_EQ(session().selectedArticleId, chosen.selectedArticleId);
    EXPECT_EQ(restored->searchField()->text(), QStringLiteral("receipt"));

    // Minimised help closes at sign-out.
    restored->minimizeButton()->click();
    EXPECT_TRUE(restore->isVisible());
    shell.setUser(std::nullopt);
    EXPECT_FALSE(session().isMinimized);
    EXPECT_TRUE(restore->isHidden());
}

TEST_F(HelpDocsBrowserTest, ActionsOpenArticlesBeforeRoutes)
{
    showPage(RouteNames::pos);
    HelpDocsBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    const QList<QPushButton*> actions
        = browser->articleView()->findChildren<QPushButton*>(QStringLiteral("helpAction"));
    ASSERT_EQ(actions.size(), 2);
    actions[1]->click();
    EXPECT_EQ(session().selectedArticleId, QStringLiteral("pos-print-receipt"));
    EXPECT_EQ(router.current().routeName(), RouteNames::pos);

    QTest::qWait(0);
    const QList<QPushButton*> next
        = browser->articleView()->findChildren<QPushButton*>(QStringLiteral("helpAction"));
    ASSERT_EQ(next.size(), 1);
    next[0]->click();
    EXPECT_EQ(router.current().routeName(), RouteNames::settingsPrinting);
}

TEST_F(HelpDocsBrowserTest, CategoryChipsOfHiddenArticlesDisappear)
{
    shell.setUser(shellUser(AppRole::chef, QStringList { "kitchen.view" }));
    showPage(RouteNames::kitchen);
    HelpDocsBrowser* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    QStringList chips;
    for (QPushButton* chip : browser->categoryChips()) {
        chips << chip->text();
    }
    EXPECT_EQ(chips, QStringList({ "All", "Orders and delivery" }))
        << "kitchen staff see no billing or role articles";
    EXPECT_EQ(shownTitle(browser), QStringLiteral("Follow tickets on the kitchen board"));
}

TEST_F(HelpDocsBrowserTest, NarrowWindowsGetTheBottomSheet)
{
    for (const auto& [width, sideBySide] : { std::pair { 700, false }, std::pair { 850, true } }) {
        SCOPED_TRACE(width);
        window.resize(width, 900);
        showPage(RouteNames::pos);
        HelpDocsBrowser* browser = openBrowser();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->isSideBySide(), sideBySide);
        EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("sheetHandle")) != nullptr, true);
        window.findChild<ModalBottomSheet*>()->close();
        QTest::qWait(0);
    }
}

TEST_F(HelpDocsBrowserTest, BuiltInArticlesCoverEveryScreen)
{
    const HelpDocsCatalog builtIn = builtInHelpCatalog(QStringLiteral("en"));
    QStringList covered;
    for (const HelpArticle& article : builtIn.articles) {
        for (const QString& route : article.relatedRouteNames) {
            EXPECT_EQ(article.title, routeTitle(route)) << route.toStdString();
            covered << route;
        }
    }
    QStringList screens = titledRouteNames();
    screens.removeAll(RouteNames::splash);
    screens.removeAll(RouteNames::login);
    screens.removeAll(RouteNames::otp);
    screens.sort();
    covered.sort();
    EXPECT_EQ(covered, screens);
}

TEST_F(HelpDocsBrowserTest, SheetAndScreenLookFinished)
{
    struct Shot {
        const char* language;
        const char* name;
        int width;
        int height;
        bool screen;
    };
    const Shot shots[] = {
        { "en", "help_dialog_en", 1280, 860, false },
        { "ml", "help_dialog_ml", 1280, 860, false },
        { "en", "help_sheet_en", 700, 900, false },
        { "ml", "help_sheet_ml", 700, 900, false },
        { "en", "help_screen_en", 1280, 900, true },
        { "ml", "help_screen_ml", 1280, 900, true },
        { "ml", "help_screen_ml_900", 900, 800, true },
        { "hi", "help_screen_hi_900", 900, 800, true },
        { "hi", "help_screen_hi_1920", 1920, 1000, true },
        { "ta", "help_screen_ta_900", 900, 800, true },
        { "ta", "help_screen_ta_1920", 1920, 1000, true },
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        shell.setTexts(AppTranslations(QString::fromLatin1(shot.language)));
        window.resize(shot.width, shot.height);
        showPage(RouteNames::pos);
        QWidget* shown = nullptr;
        if (shot.screen) {
            router.go(RouteNames::help, {}, { { QStringLiteral("context"), RouteNames::pos } });
            delete page;
            page = new HelpDocsScreen(shell, router.current());
            page->setParent(&window);
            page->setGeometry(window.rect());
            page->show();
            shown = page;
        } else {
            openBrowser();
            shown = &window;
        }
        HelpDocsBrowser* browser = shown->findChild<HelpDocsBrowser*>();
        ASSERT_NE(browser, nullptr);
        // Until the page has opened the session; the article then shows at once.
        const QString knowledgebase
            = shell.container().read(activeTranslationsProvider).t("help.knowledgebase", "Knowledgebase");
        if (shot.screen) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return session().currentTitle == knowledgebase; }, 3000));
        }
        EXPECT_FALSE(shownTitle(browser).isEmpty());
        EXPECT_TRUE(titleShows(browser));
        // Until the page frames have taken their form for the width and the
        // posted layout requests have run.
        const bool settled
            = QTest::qWaitFor([&] { return framesLaidOut() && test::clippedTexts(browser).isEmpty(); }, 3000);
        EXPECT_TRUE(settled);
        EXPECT_TRUE(titleShows(browser));
        EXPECT_EQ(test::clippedTexts(browser), QStringList());
        // Every category chip stands whole inside the browser.
        for (const QPushButton* chip : browser->categoryChips()) {
            const QRect placed(chip->mapTo(browser, QPoint(0, 0)), chip->size());
            EXPECT_TRUE(chip->isVisible() && browser->rect().contains(placed)) << chip->text().toStdString();
        }
        EXPECT_FALSE(test::saveWidgetPng(&window, QString::fromLatin1(shot.name)).isEmpty());
        if (ModalBottomSheet* sheet = window.findChild<ModalBottomSheet*>()) {
            sheet->close();
            QTest::qWait(0);
        }
    }
}

} // namespace
} // namespace dovrenta
