#include "shared/widgets/offline_status_banner.h"
#include "run_task.h"
#include "shared/widgets/confirmation_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

class OfflineStatusBannerTest : public ::testing::Test {
protected:
    OfflineStatusBannerTest()
        : banner(new QWidget, {count(refreshes), count(retries), count(syncs)})
    {
        banner.resize(1280, 720);
        banner.show();
    }

    static std::function<QCoro::Task<>()> count(int& calls)
    {
        return [&calls]() -> QCoro::Task<> {
            ++calls;
            co_return;
        };
    }

    static QDialog* openDialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->isVisible() && dialog->objectName() == QLatin1String(confirmationDialogName)) {
                return dialog;
            }
        }
        return nullptr;
    }

    int refreshes = 0;
    int retries = 0;
    int syncs = 0;
    OfflineStatusBanner banner;
};

TEST_F(OfflineStatusBannerTest, EachStateHasItsTextAndAction)
{
    const struct {
        OfflineBannerStatus status;
        bool visible;
        const char* message;
        const char* action;
    } rows[] = {
        {{}, false, "", ""},
        {{.isOffline = true}, true, "You are offline. You can keep working.", "Refresh"},
        {{.isOffline = true, .pending = 3, .failed = 1}, true,
         "You are offline. 3 change(s) will be saved when internet returns.", "Refresh"},
        {{.pending = 2, .failed = 1}, true, "1 saved change(s) need another try.", "Retry"},
        {{.pending = 2}, true, "2 change(s) waiting to be saved.", "Sync"},
        {{.failed = 1}, true, "1 saved change(s) need another try.", "Retry"},
    };
    for (const auto& row : rows) {
        banner.setStatus(row.status);
        EXPECT_EQ(banner.notice()->isVisible(), row.visible) << row.message;
        if (row.visible) {
            EXPECT_EQ(banner.messageLabel()->text(), QString::fromUtf8(row.message));
            EXPECT_EQ(banner.actionButton()->text(), QString::fromUtf8(row.action));
        }
    }
    // Tamil texts where the language has them, English otherwise.
    banner.setStatus({.isOffline = true});
    banner.setTexts(AppTranslations(QStringLiteral("ta")));
    EXPECT_EQ(banner.actionButton()->text(), AppTranslations(u"ta"_qs).t(u"common.refresh"_qs, u"-"_qs));
}

TEST_F(OfflineStatusBannerTest, TopRightFrom800PixelsAndAboveTheNavigationBelow)
{
    banner.setStatus({.pending = 2});
    banner.resize(800, 600);
    EXPECT_TRUE(banner.usesDesktopPlacement());
    EXPECT_EQ(banner.notice()->geometry().topRight(), QPoint(800 - 16 - 1, 16));
    EXPECT_EQ(banner.notice()->width(), 360);
    EXPECT_EQ(banner.child()->geometry(), banner.rect());
    EXPECT_TRUE(banner.child()->isVisible());

    banner.resize(799, 600);
    EXPECT_FALSE(banner.usesDesktopPlacement());
    EXPECT_EQ(banner.notice()->geometry().left(), 12);
    EXPECT_EQ(banner.notice()->width(), 799 - 24);
    EXPECT_EQ(banner.notice()->geometry().bottom(), 600 - 96 - 1);
}

TEST_F(OfflineStatusBannerTest, ActionsFollowTheStateAndRetryAsksFirst)
{
    banner.setStatus({.isOffline = true, .pending = 1});
    banner.actionButton()->click();
    EXPECT_EQ(refreshes, 1);
    banner.setStatus({.pending = 1});
    banner.actionButton()->click();
    EXPECT_EQ(syncs, 1);

    banner.setStatus({.pending = 2, .failed = 1});
    banner.actionButton()->click();
    ASSERT_TRUE(test::waitUntil([] { return openDialog() != nullptr; }));
    EXPECT_TRUE(openDialog()->findChild<QLabel*>()->text() == u"Retry saved changes?");
    openDialog()->findChild<QPushButton*>(QLatin1String(confirmationCancelName))->click();
    ASSERT_TRUE(test::waitUntil([] { return openDialog() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(retries, 0) << "Cancel sends nothing";

    banner.actionButton()->click();
    ASSERT_TRUE(test::waitUntil([] { return openDialog() != nullptr; }));
    openDialog()->findChild<QPushButton*>(QLatin1String(confirmationConfirmName))->click();
    ASSERT_TRUE(test::waitUntil([&] { return retries == 1; }));
    EXPECT_EQ(refreshes + syncs, 2);

    // While a pull runs the action waits.
    banner.setStatus({.isSyncing = true, .pending = 1});
    EXPECT_FALSE(banner.actionButton()->isEnabled());
}

} // namespace
} // namespace dovrenta
