// The page frame with what it says over or inside its body: the offline
// notice over a form, and a failure card with Retry in its body, in the five
// built-in languages at the widths layouts are checked at and in a large
// window. Every text shows whole, the notice covers no control of the page,
// and the body's column stands in the middle of a large window.
#include "layout_check.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_page.h"
#include "shared/widgets/async_view.h"
#include "shared/widgets/offline_status_banner.h"
#include "shared/widgets/refreshable_page_body.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const char* const frameLanguages[] = { "en", "ml", "hi", "ta", "bn" };

class FrameNoticesLayoutTest : public test::ThemedTest {
protected:
    FrameNoticesLayoutTest() { AppTheme(ThemeBrightness::light).apply(*qApp); }

    // The page at `width` inside the offline banner, shown as the active window.
    void open(const QString& language, int width, QList<QWidget*> children)
    {
        const AppTranslations texts(language);
        shell.setTexts(texts);
        router.go(RouteNames::adminExpenseCreate);
        AppPageOptions options { .title = QStringLiteral("Add Expense"), .children = std::move(children) };
        options.onRefresh = []() -> QCoro::Task<> { co_return; };
        page = new AppPage(shell, router.current(), std::move(options));
        window = std::make_unique<OfflineStatusBanner>(page, OfflineBannerActions {}, dialogs);
        window->setTexts(texts);
        window->setStatus({ .isOffline = true, .pending = 2 });
        window->resize(width, 720);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
    }

    // A failure card with a message of two lines, as a list that failed to load shows it.
    static AsyncView* failedList(const AppTranslations& texts)
    {
        auto* view = new AsyncView(texts, new QWidget, new QWidget);
        view->showError(texts.t("expenses.load_error", "Could not load expenses") + u'\n'
            + QStringLiteral("Could not connect. Check your internet connection and try again."));
        return view;
    }

    // A form whose first field is a menu across the column.
    static QWidget* form(QComboBox*& menu)
    {
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new QLabel(QStringLiteral("Expense for")));
        menu = new QComboBox;
        menu->setObjectName(QStringLiteral("expenseFor"));
        menu->addItem(QStringLiteral("Anitha Raman"));
        column->addWidget(menu);
        return box;
    }

    ProviderContainer container { test::shellStateInTestHands() };
    test::FakeShellServices shell { container, router };
    AppRouter router { test::guardOver(container) };
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    AppPage* page = nullptr;
    std::unique_ptr<OfflineStatusBanner> window;
};

TEST_F(FrameNoticesLayoutTest, TheOfflineNoticeAndAFailureCardShowTheirWholeTextAndCoverNoControl)
{
    shell.setUser(test::shellUser(AppRole::admin));
    for (const char* language : frameLanguages) {
        for (const int width : { 900, 1280 }) {
            const AppTranslations texts { QString::fromLatin1(language) };
            QComboBox* menu = nullptr;
            open(QString::fromLatin1(language), width, { form(menu), failedList(texts) });
            const std::string name = std::string(language) + " at " + std::to_string(width);
            EXPECT_EQ(test::layoutFaults(window.get()), QStringList()) << name;
            const QRect notice = window->notice()->geometry();
            const QRect field(menu->mapTo(window.get(), QPoint(0, 0)), menu->size());
            EXPECT_FALSE(notice.intersects(field)) << "the notice covers the menu, " << name;
            if (std::string(language) == "hi") {
                EXPECT_FALSE(
                    test::saveWidgetPng(window.get(), QStringLiteral("frame_notices_hi_%1").arg(width))
                        .isEmpty());
            }
        }
    }
}

TEST_F(FrameNoticesLayoutTest, InALargeWindowTheColumnStandsInTheMiddleOfTheBody)
{
    shell.setUser(test::shellUser(AppRole::admin));
    QComboBox* menu = nullptr;
    open(u"hi"_qs, 1920, { form(menu) });
    QWidget* viewport = page->body()->viewport();
    const QRect field(menu->mapTo(viewport, QPoint(0, 0)), menu->size());
    EXPECT_EQ(field.width(), AppPage::maxColumnWidth);
    EXPECT_LE(std::abs(field.left() - (viewport->width() - field.right() - 1)), 1)
        << field.left() << " left of the column in a body " << viewport->width() << " wide";
    EXPECT_FALSE(test::saveWidgetPng(window.get(), u"frame_column_hi_1920"_qs).isEmpty());
}

// A page scrolled under the notice shows none of its content beneath it: the
// notice keeps its part of the body clear, at the top of a wide window and at
// the bottom of a narrow one, however far the page is scrolled.
TEST_F(FrameNoticesLayoutTest, AScrolledPageRunsUnderNoNotice)
{
    shell.setUser(test::shellUser(AppRole::admin));
    for (const int width : { 600, 900, 1280 }) {
        SCOPED_TRACE(width);
        QList<QWidget*> rows;
        for (int row = 0; row < 40; ++row) {
            rows.append(new QLabel(u"Line %1 of a long page"_qs.arg(row)));
        }
        open(u"en"_qs, width, rows);
        RefreshablePageBody* body = page->body();
        ASSERT_GT(body->verticalScrollBar()->maximum(), 0);
        for (const double share : { 0.0, 0.5, 1.0 }) {
            body->verticalScrollBar()->setValue(int(body->verticalScrollBar()->maximum() * share));
            QCoreApplication::processEvents();
            const QRect notice = window->notice()->geometry();
            ASSERT_FALSE(notice.isEmpty());
            const QWidget* viewport = body->viewport();
            const QRect shown(viewport->mapTo(window.get(), QPoint(0, 0)), viewport->size());
            EXPECT_FALSE(notice.intersects(shown)) << "scrolled " << share;
        }
    }
}

} // namespace
} // namespace dovrenta
