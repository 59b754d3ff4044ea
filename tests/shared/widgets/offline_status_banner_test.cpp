#include "shared/widgets/offline_status_banner.h"

#include "run_task.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/app_page.h"
#include "support/clipped_texts.h"
#include "support/fake_dialogs.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

class OfflineStatusBannerTest : public test::ThemedTest {
protected:
    OfflineStatusBannerTest()
        : banner(new QWidget, { count(refreshes), count(retries), count(syncs), recordDiscards() }, dialogs)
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

    std::function<QCoro::Task<>(QSet<QString>)> recordDiscards()
    {
        return [this](QSet<QString> ids) -> QCoro::Task<> {
            discarded.append(ids);
            co_return;
        };
    }

    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    QList<QSet<QString>> discarded;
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
        { {}, false, "", "" },
        { { .isOffline = true }, true, "You are offline. You can keep working.", "Refresh" },
        { { .isOffline = true, .pending = 3, .failed = 1 }, true,
            "You are offline. 3 changes will be saved when internet returns.", "Refresh" },
        { { .pending = 2, .failed = 1 }, true, "1 saved change needs another try.", "Retry" },
        { { .pending = 2 }, true, "2 changes waiting to be saved.", "Sync" },
        { { .failed = 1 }, true, "1 saved change needs another try.", "Retry" },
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
    banner.setStatus({ .isOffline = true });
    banner.setTexts(AppTranslations(QStringLiteral("ta")));
    EXPECT_EQ(banner.actionButton()->text(), AppTranslations(u"ta"_qs).t(u"common.refresh"_qs, u"-"_qs));
}

TEST_F(OfflineStatusBannerTest, TopRightBelowTheTitleBarFrom800PixelsAndAboveTheNavigationBelow)
{
    banner.setStatus({ .pending = 2 });
    for (const auto& [width, barHeight] :
        { std::pair { 800, AppPage::narrowTopBarHeight }, std::pair { 1280, AppPage::wideTopBarHeight } }) {
        banner.resize(width, 600);
        const QRect titleBar(0, 0, width, barHeight);
        EXPECT_FALSE(banner.notice()->geometry().intersects(titleBar))
            << "the title bar's Refresh, history and POS actions stay uncovered at " << width;
    }
    banner.resize(800, 600);
    EXPECT_TRUE(banner.usesDesktopPlacement());
    EXPECT_EQ(banner.notice()->geometry().topRight(), QPoint(800 - 16 - 1, AppPage::wideTopBarHeight + 16));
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
    banner.setStatus({ .isOffline = true, .pending = 1 });
    banner.actionButton()->click();
    EXPECT_EQ(refreshes, 1);
    banner.setStatus({ .pending = 1 });
    banner.actionButton()->click();
    EXPECT_EQ(syncs, 1);

    banner.setStatus({ .pending = 2, .failed = 1 });
    dialogs->confirmAnswers = { false, true };
    banner.actionButton()->click();
    ASSERT_EQ(dialogs->confirmations.size(), 1);
    EXPECT_TRUE(dialogs->confirmations[0].title == u"Retry saved changes?");
    QCoreApplication::processEvents();
    EXPECT_EQ(retries, 0) << "Cancel sends nothing";

    banner.actionButton()->click();
    ASSERT_EQ(dialogs->confirmations.size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return retries == 1; }));
    EXPECT_EQ(refreshes + syncs, 2);

    // While a pull runs the action waits.
    banner.setStatus({ .isSyncing = true, .pending = 1 });
    EXPECT_FALSE(banner.actionButton()->isEnabled());
}

const QueueOwner asha { u"m-asha"_qs, u"Asha"_qs };
const QueueOwner ravi { u"m-ravi"_qs, u"Ravi"_qs };
const QDateTime queuedAt(QDate(2026, 3, 5), QTime(14, 7));

QueuedWrite queued(const char* id, const QueueOwner& owner, const char* path, const char* refusal = nullptr)
{
    return { QString::fromLatin1(id), u"POST"_qs, QString::fromLatin1(path), queuedAt, owner,
        refusal != nullptr, refusal ? QString::fromUtf8(refusal) : QString() };
}

const QList<MemberWrites> othersWaiting {
    { asha.id, asha.name, { queued("a1", asha, "/expenses"), queued("a2", asha, "/orders/7/status") } },
    { ravi.id, ravi.name, { queued("r1", ravi, "/customers") } }
};
const QList<QueuedWrite> ownRefused { queued("m1", asha, "/expenses", "Amount is over the daily limit.") };

TEST_F(OfflineStatusBannerTest, OthersWritesAndRefusedWritesOfferDiscardWhereAllowed)
{
    const struct {
        const char* case_;
        OfflineBannerStatus status;
        const char* message;
        bool action;
        bool discard;
    } rows[] = {
        { "only others' writes", { .others = othersWaiting },
            "Waiting for their next sign-in: Asha (2), Ravi (1)", false, false },
        { "only others' writes, an admin", { .others = othersWaiting, .mayDiscardOthers = true },
            "Waiting for their next sign-in: Asha (2), Ravi (1)", false, true },
        { "own writes come first", { .pending = 1, .others = othersWaiting, .mayDiscardOthers = true },
            "1 change waiting to be saved.", true, false },
        { "own refused writes", { .pending = 1, .failed = 1, .refused = ownRefused },
            "1 saved change needs another try.", true, true },
        { "failed, none refused", { .pending = 1, .failed = 1 }, "1 saved change needs another try.", true,
            false },
    };
    for (const auto& row : rows) {
        banner.setStatus(row.status);
        EXPECT_TRUE(banner.notice()->isVisible()) << row.case_;
        EXPECT_EQ(banner.messageLabel()->text(), QString::fromUtf8(row.message)) << row.case_;
        EXPECT_EQ(banner.actionButton()->isVisible(), row.action) << row.case_;
        EXPECT_EQ(banner.discardButton()->isVisible(), row.discard) << row.case_;
    }
}

TEST_F(OfflineStatusBannerTest, DiscardListsTheWritesAndDropsThemOnceConfirmed)
{
    banner.setStatus({ .others = othersWaiting, .mayDiscardOthers = true });
    dialogs->confirmAnswers = { false, true };
    banner.discardButton()->click();
    ASSERT_EQ(dialogs->confirmations.size(), 1);
    const ConfirmationTexts& question = dialogs->confirmations[0];
    EXPECT_EQ(question.title, u"Discard 3 changes?");
    EXPECT_EQ(question.confirmLabel, u"Discard");
    const QString when = QLocale(u"en"_qs).toString(queuedAt, QLocale::ShortFormat);
    for (const QString& line : QStringList { u"Asha · POST /expenses · "_qs + when,
             u"Asha · POST /orders/7/status · "_qs + when, u"Ravi · POST /customers · "_qs + when }) {
        EXPECT_TRUE(question.message.contains(line)) << question.message.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(discarded.isEmpty()) << "Cancel drops nothing";

    banner.discardButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return discarded.size() == 1; }));
    EXPECT_EQ(discarded[0], (QSet<QString> { u"a1"_qs, u"a2"_qs, u"r1"_qs }));

    // A refused write is listed with the service's reason.
    banner.setStatus({ .pending = 1, .failed = 1, .refused = ownRefused });
    banner.discardButton()->click();
    ASSERT_EQ(dialogs->confirmations.size(), 3);
    EXPECT_TRUE(dialogs->confirmations[2].message.contains(u"Amount is over the daily limit."));
    QCoreApplication::processEvents();
    EXPECT_EQ(discarded.size(), 1) << "no answer left: cancelled";
}

TEST_F(OfflineStatusBannerTest, ScreenshotsInTamilShowEveryTextWhole)
{
    banner.setTexts(AppTranslations(u"ta"_qs));
    const struct {
        const char* name;
        OfflineBannerStatus status;
    } states[] = {
        { "others", { .others = othersWaiting, .mayDiscardOthers = true } },
        { "refused", { .pending = 1, .failed = 1, .refused = ownRefused } },
    };
    for (const ThemeBrightness brightness : { ThemeBrightness::light, ThemeBrightness::dark }) {
        AppTheme(brightness).apply(*qApp);
        for (const auto& state : states) {
            banner.setStatus(state.status);
            for (const int width : { 900, 1280 }) {
                banner.resize(width, 600);
                QCoreApplication::processEvents();
                const QString name = QStringLiteral("offline_banner_ta_%1_%2_%3")
                                         .arg(QString::fromLatin1(state.name),
                                             brightness == ThemeBrightness::light ? u"light"_qs : u"dark"_qs)
                                         .arg(width);
                EXPECT_EQ(test::clippedTexts(banner.notice()), QStringList()) << name.toStdString();
                EXPECT_TRUE(banner.discardButton()->isVisible()) << name.toStdString();
                EXPECT_FALSE(test::saveWidgetPng(&banner, name).isEmpty());
            }
        }
    }
}

TEST(OfflineBannerStatusTest, TheCountsFollowTheMembersOwnWrites)
{
    QueuedWrite tried = queued("m2", asha, "/orders");
    tried.lastError = u"Could not connect."_qs;
    OfflineBannerStatus status;
    status.setQueue({ .waiting = { queued("m1", asha, "/expenses"), tried },
                        .refused = ownRefused,
                        .others = othersWaiting },
        false);
    EXPECT_EQ(status.pending, 3);
    EXPECT_EQ(status.failed, 2);
    EXPECT_EQ(status.refused, ownRefused);
    EXPECT_EQ(status.others, othersWaiting);
}

} // namespace
} // namespace dovrenta
