/*
 * Drives AppFeedback as screens do and inspects the FeedbackCard that FeedbackMessenger shows for
 * it. A general message becomes a toast in the navigator from 900 pixels of window width and a
 * snack bar in the root window below that, while showSnackBar() gives a snack bar at either width.
 * One message is shown at a time, and it leaves by timeout, close button, outside press, swipe or
 * dismiss(). Time comes from a fake clock, and replaced cards are deleted later, so tests that
 * count children call settle() first.
 */
#include "core/feedback/app_feedback.h"
#include "core/feedback/feedback_message_text.h"
#include "core/feedback/feedback_messenger.h"
#include "core/feedback/root_navigator_key.h"

#include "fake_clock.h"
#include "widget_snapshot.h"

#include <QClipboard>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;

// A root window with a navigator filling it, as the root view lays them out.
class FeedbackMessengerTest : public testing::Test {
protected:
    void SetUp() override
    {
        root_.setStyleSheet(QStringLiteral("background: #f4f6f5;"));
        auto* layout = new QVBoxLayout(&root_);
        // With no margins the navigator covers the root exactly, so positions inside either widget
        // can be compared with the same window coordinates.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator_);
        appRootNavigatorKey.attach(navigator_);
        resize(1024);
        root_.show();
    }

    // The key is shared beyond this fixture, so it must let go of the navigator before root_
    // destroys it.
    void TearDown() override { appRootNavigatorKey.attach(nullptr); }

    void resize(int width)
    {
        root_.resize(width, 640);
        // Lets the layout take up the new size before a test shows a message or reads geometry.
        QCoreApplication::processEvents();
    }

    // Lets deleteLater() of replaced messages happen.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Declared before the messenger, so it exists first and is destroyed last. Calling advance()
    // makes timeouts run out without real waiting.
    test::FakeClock clock_;
    QWidget root_;
    // The layout makes this a child of root_, which then owns and deletes it.
    QWidget* navigator_ = new QWidget;
    // The first function translates labels by key and falls back to the given text; the second
    // translates whole messages by their English wording. Each knows a single entry, so anything
    // else shows the untranslated path.
    FeedbackMessenger messenger_ { &root_,
        [](const QString& key, const QString& fallback) {
            return key == QStringLiteral("common.copy") ? QStringLiteral("Kopieren") : fallback;
        },
        [](const QString& message) {
            return message == QStringLiteral("Could not connect.") ? QStringLiteral("Keine Verbindung.")
                                                                   : message;
        } };
    // It is not given messenger_; the two find each other through a shared key,
    // appScaffoldMessengerKey, as the test below without a root view shows.
    AppFeedback feedback_;
};

TEST(AppFeedbackWithoutRootView, DropsMessagesSilently)
{
    // This test uses no fixture, so no messenger is registered. The calls after it only have to
    // return without effect.
    ASSERT_EQ(appScaffoldMessengerKey.currentState(), nullptr);
    AppFeedback().showError(QStringLiteral("lost"));
    AppFeedback::dismiss();
}

TEST_F(FeedbackMessengerTest, WindowWidthChoosesToastOrSnackBar)
{
    struct Case {
        int width;
        bool toast;
    };
    // 900 and 899 sit on both sides of the limit. Toast and snack bar alternate, so each round
    // also switches the form used by the one before.
    for (const Case& c :
        { Case { 900, true }, Case { 899, false }, Case { 1280, true }, Case { 600, false } }) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        feedback_.showInfo(QStringLiteral("Order saved."));
        ASSERT_EQ(messenger_.currentToast() != nullptr, c.toast);
        ASSERT_EQ(messenger_.currentSnackBar() != nullptr, !c.toast);
        FeedbackCard* card = c.toast ? messenger_.currentToast() : messenger_.currentSnackBar();
        EXPECT_EQ(card->parentWidget(), c.toast ? navigator_ : &root_);
        if (c.toast) {
            // QRect's right edge is left + width - 1, hence the extra 1: at a width of 900 the
            // toast ends at pixel 883, leaving a margin of 16.
            EXPECT_EQ(card->geometry().topRight(), QPoint(c.width - 16 - 1, 16));
            EXPECT_EQ(card->width(), 360);
        } else {
            EXPECT_EQ(card->geometry().left(), 14);
            // The same inclusive edge applies at the bottom: 640 - 14 - 1 = 625.
            EXPECT_EQ(card->geometry().bottom(), 640 - 14 - 1);
        }
        feedback_.showWarning(QStringLiteral("Session ended."));
        settle();
        // The replaced card stays a child until its deferred deletion, so settle() has to come
        // first. The root is searched for direct children only, because a full search would find
        // the navigator's toast a second time.
        EXPECT_EQ(navigator_->findChildren<FeedbackCard*>().size()
                + root_.findChildren<FeedbackCard*>(Qt::FindDirectChildrenOnly).size(),
            1u);
        AppFeedback::dismiss();
        settle();
    }
}

TEST_F(FeedbackMessengerTest, AKnownMessageIsShownInTheSelectedLanguage)
{
    for (const int width : { 1280, 899 }) {
        SCOPED_TRACE(width);
        resize(width);
        feedback_.showError(QStringLiteral("Could not connect."));
        FeedbackCard* card = width >= FeedbackMessenger::desktopMinWidth ? messenger_.currentToast()
                                                                         : messenger_.currentSnackBar();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->message(), u"Keine Verbindung.");
        // The snack bar that a screen asks for goes through the same translation as the general
        // messages.
        feedback_.showSnackBar(FeedbackKind::info, QStringLiteral("Could not connect."));
        ASSERT_NE(messenger_.currentSnackBar(), nullptr);
        EXPECT_EQ(messenger_.currentSnackBar()->message(), u"Keine Verbindung.");
        feedback_.showSnackBar(FeedbackKind::info, QStringLiteral("Order saved."));
        EXPECT_EQ(messenger_.currentSnackBar()->message(), u"Order saved.");
        AppFeedback::dismiss();
        settle();
    }
}

TEST_F(FeedbackMessengerTest, ScreensAskForTheSnackBarInEveryWidth)
{
    for (const int width : { 1280, 899 }) {
        SCOPED_TRACE(width);
        resize(width);
        feedback_.showSnackBar(FeedbackKind::info, QStringLiteral("Profile saved."));
        EXPECT_EQ(messenger_.currentToast(), nullptr);
        FeedbackCard* card = messenger_.currentSnackBar();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->kind(), FeedbackKind::info);
        EXPECT_EQ(card->geometry().bottom(), 640 - 14 - 1);
        // A wide window limits the snack bar to 640, so at 1280 it starts at x = 320. At 899 it
        // fills the width between the margins: 899 - 28 = 871, starting at x = 14.
        const int expectedWidth = width >= FeedbackMessenger::desktopMinWidth ? 640 : width - 2 * 14;
        EXPECT_EQ(card->width(), expectedWidth);
        EXPECT_EQ(card->geometry().left(), (width - expectedWidth) / 2) << "centred";
        AppFeedback::dismiss();
        settle();
    }
}

TEST_F(FeedbackMessengerTest, MessagesKeepClearOfTheNoticeTheyAreToldOf)
{
    auto* notice = new QWidget(&root_);
    // Placed in the top right corner, exactly where a toast would otherwise go.
    notice->setGeometry(1024 - 16 - 300, 16, 300, 90);
    notice->show();
    messenger_.keepClearOf(notice);

    feedback_.showError(QStringLiteral("No connection."));
    FeedbackCard* toast = messenger_.currentToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->geometry().top(), 16 + 90 + 8) << "below the notice";
    // The notice grows and goes: the toast follows it.
    notice->resize(300, 120);
    // No event is processed in between, so the toast has to move during resize() itself. Its top
    // goes from 114 to 144, and back to 16 once the notice is hidden.
    EXPECT_EQ(toast->geometry().top(), 16 + 120 + 8);
    notice->hide();
    EXPECT_EQ(toast->geometry().top(), 16);

    // A snack bar stands above a notice at the bottom.
    resize(600);
    // Now the notice takes the snack bar's usual place, with its top at 566. A gap of 8 and the
    // inclusive edge put the bottom of the snack bar at 557.
    notice->setGeometry(14, 640 - 14 - 60, 572, 60);
    notice->show();
    feedback_.showSnackBar(FeedbackKind::warning, QStringLiteral("Enter the 6 digit OTP."));
    FeedbackCard* snackBar = messenger_.currentSnackBar();
    ASSERT_NE(snackBar, nullptr);
    EXPECT_EQ(snackBar->geometry().bottom(), 640 - 14 - 60 - 8 - 1);
}

TEST_F(FeedbackMessengerTest, LinesOfAMessageAreLaidOutOneUnderTheOther)
{
    const QString message = QStringLiteral("Check the form.\nThe name is required.\nThe number is taken.");
    feedback_.showError(message);
    FeedbackCard* toast = messenger_.currentToast();
    ASSERT_NE(toast, nullptr);
    const QStringList lines = toast->messageText()->visibleLines();
    // Line breaks in the message are kept, not joined into one wrapped paragraph.
    EXPECT_EQ(lines,
        (QStringList { u"Check the form."_qs, u"The name is required."_qs, u"The number is taken."_qs }));
    const int lineHeight = toast->messageText()->fontMetrics().lineSpacing();
    // visibleLines() alone would not show that the label is too low for its text, so the height is
    // compared with three line spacings as well.
    EXPECT_GE(toast->messageText()->height(), 3 * lineHeight) << "every line has its own height";
    EXPECT_GE(toast->messageText()->geometry().top(), 0);
}

TEST_F(FeedbackMessengerTest, ToastWithoutNavigatorFallsBackToSnackBar)
{
    // The window is 1024 wide, where a toast would be chosen, but there is no navigator to hold
    // it. The message must still appear.
    appRootNavigatorKey.attach(nullptr);
    feedback_.showError(QStringLiteral("No connection."));
    EXPECT_EQ(messenger_.currentToast(), nullptr);
    ASSERT_NE(messenger_.currentSnackBar(), nullptr);
}

TEST_F(FeedbackMessengerTest, KindsShowTheirColourAndButtons)
{
    struct Case {
        // A member function pointer lets one loop body call the three show methods in turn.
        void (AppFeedback::*show)(const QString&) const;
        FeedbackKind kind;
        QRgb colour;
        bool copy;
    };
    for (const Case& c : { Case { &AppFeedback::showError, FeedbackKind::error, 0xFFB42318, true },
             Case { &AppFeedback::showWarning, FeedbackKind::warning, 0xFF9A621B, false },
             Case { &AppFeedback::showInfo, FeedbackKind::info, 0xFF153D30, false } }) {
        (feedback_.*c.show)(QStringLiteral("Message"));
        FeedbackCard* toast = messenger_.currentToast();
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->kind(), c.kind);
        // The colour values are written as alpha, red, green, blue; the leading FF means fully
        // opaque.
        EXPECT_EQ(FeedbackCard::colorOf(c.kind).rgba(), c.colour);
        EXPECT_EQ(toast->copyButton() != nullptr, c.copy);
        if (c.copy) {
            EXPECT_EQ(toast->copyButton()->toolTip(), QStringLiteral("Kopieren"));
            EXPECT_EQ(toast->copyButton()->size(), QSize(30, 30));
        }
        // The translation function knows only the copy label, so this one shows its fallback.
        EXPECT_EQ(toast->closeButton()->toolTip(), QStringLiteral("Close"));
    }
}

TEST_F(FeedbackMessengerTest, ANewMessageReplacesTheOldOneAndItsTimer)
{
    feedback_.showError(QStringLiteral("First"));
    // The second toast starts at 3 s. At 4.5 s a timer left over from the first would already have
    // fired and closed the wrong message.
    clock_.advance(3s);
    feedback_.showError(QStringLiteral("Second"));
    clock_.advance(1500ms); // the first toast's four seconds are over
    ASSERT_NE(messenger_.currentToast(), nullptr);
    EXPECT_EQ(messenger_.currentToast()->message(), QStringLiteral("Second"));
    // The second toast is now 1.5 + 2.6 = 4.1 s old, just past its own four seconds.
    clock_.advance(2600ms);
    EXPECT_EQ(messenger_.currentToast(), nullptr);

    // A screen's snack bar replaces the toast too: one message at a time.
    feedback_.showError(QStringLiteral("Could not connect."));
    ASSERT_NE(messenger_.currentToast(), nullptr);
    feedback_.showSnackBar(FeedbackKind::warning, QStringLiteral("Could not refresh."));
    EXPECT_EQ(messenger_.currentToast(), nullptr);
    ASSERT_NE(messenger_.currentSnackBar(), nullptr);
    EXPECT_EQ(messenger_.currentSnackBar()->message(), QStringLiteral("Could not refresh."));
    AppFeedback::dismiss();
    settle();

    resize(700);
    feedback_.showInfo(QStringLiteral("Saved"));
    // A snack bar stays longer than a toast: it is still there after 4.9 s and gone after 5.1 s,
    // which places its limit near five seconds.
    clock_.advance(4900ms);
    EXPECT_NE(messenger_.currentSnackBar(), nullptr);
    clock_.advance(200ms);
    EXPECT_EQ(messenger_.currentSnackBar(), nullptr);
}

TEST_F(FeedbackMessengerTest, LongMessageIsCutInTheToastOnlyAndCopiedWhole)
{
    QString message;
    for (int i = 1; i <= 40; ++i) {
        message += QStringLiteral("word%1 ").arg(i);
    }
    // Removes the space after the last word, so that the clipboard text and the joined lines can
    // be compared with the message exactly.
    message = message.trimmed();

    feedback_.showError(message);
    FeedbackCard* toast = messenger_.currentToast();
    ASSERT_NE(toast, nullptr);
    const QStringList lines = toast->messageText()->visibleLines();
    // The toast stops at four lines and marks the cut with an ellipsis, the character 0x2026.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << lines.last().toStdString();
    test::saveWidgetPng(&root_, QStringLiteral("feedback_toast_error_long"));

    QTest::mouseClick(toast->copyButton(), Qt::LeftButton);
    // The copy comes from the full message, not from the shortened lines on screen.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
    EXPECT_EQ(messenger_.currentToast(), toast) << "Copy keeps the toast";

    resize(640);
    feedback_.showError(message);
    FeedbackCard* snackBar = messenger_.currentSnackBar();
    ASSERT_NE(snackBar, nullptr);
    // The snack bar wraps at spaces without cutting, so joining its lines with single spaces gives
    // the whole message back.
    EXPECT_EQ(snackBar->messageText()->visibleLines().join(QLatin1Char(' ')), message);
    EXPECT_EQ(snackBar->closeButton()->size(), QSize(36, 36));
    test::saveWidgetPng(&root_, QStringLiteral("feedback_snack_bar_error_long"));
}

TEST_F(FeedbackMessengerTest, APressAnywhereElseDismissesAndCloseCloses)
{
    for (int width : { 1024, 640 }) {
        SCOPED_TRACE(width);
        resize(width);
        feedback_.showError(QStringLiteral("Could not connect."));
        FeedbackCard* card = width >= 900 ? messenger_.currentToast() : messenger_.currentSnackBar();
        ASSERT_NE(card, nullptr);
        // Half way across and 4 pixels below the top edge, the press lands on the card itself and
        // not on one of its buttons.
        QTest::mousePress(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 4));
        QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 4));
        ASSERT_TRUE(card->isVisible()) << "a press on the message itself keeps it";

        // A point at the left and about half way down, away from the toast in the top right corner
        // and the snack bar along the bottom.
        QTest::mouseClick(navigator_, Qt::LeftButton, {}, QPoint(20, 300));
        EXPECT_EQ(messenger_.currentToast(), nullptr);
        EXPECT_EQ(messenger_.currentSnackBar(), nullptr);

        feedback_.showWarning(QStringLiteral("Session ended."));
        // The earlier card was dismissed, so the pointer has to be fetched again before it is
        // used.
        card = width >= 900 ? messenger_.currentToast() : messenger_.currentSnackBar();
        QTest::mouseClick(card->closeButton(), Qt::LeftButton);
        EXPECT_EQ(messenger_.currentToast(), nullptr);
        EXPECT_EQ(messenger_.currentSnackBar(), nullptr);
    }
}

TEST_F(FeedbackMessengerTest, SnackBarCanBeSwipedAway)
{
    resize(640);
    feedback_.showInfo(QStringLiteral("Order saved."));
    FeedbackCard* snackBar = messenger_.currentSnackBar();
    ASSERT_NE(snackBar, nullptr);
    // At this width the card is 640 - 28 = 612 pixels wide. A drag of 60 is too short to dismiss
    // it, and one of 400 is enough; the exact limit between them is not tested.
    const QPoint start(40, snackBar->height() / 2);
    QTest::mousePress(snackBar, Qt::LeftButton, {}, start);
    QTest::mouseMove(snackBar, start + QPoint(60, 0));
    QTest::mouseRelease(snackBar, Qt::LeftButton, {}, start + QPoint(60, 0));
    ASSERT_EQ(messenger_.currentSnackBar(), snackBar) << "a short drag springs back";
    // Back at its left margin, not left where the drag ended.
    EXPECT_EQ(snackBar->x(), 14);

    QTest::mousePress(snackBar, Qt::LeftButton, {}, start);
    QTest::mouseMove(snackBar, start + QPoint(400, 0));
    QTest::mouseRelease(snackBar, Qt::LeftButton, {}, start + QPoint(400, 0));
    EXPECT_EQ(messenger_.currentSnackBar(), nullptr);
}

// Each kind at both widths: the card shows inside the window with its whole
// short message (saved as PNGs for review).
TEST_F(FeedbackMessengerTest, EachKindShowsItsShortMessageWholeInsideTheWindow)
{
    const struct {
        const char* name;
        int width;
        FeedbackKind kind;
        const char* message;
    } shots[] = {
        { "feedback_toast_info", 1024, FeedbackKind::info, "Order saved." },
        { "feedback_toast_warning", 1024, FeedbackKind::warning,
            "Login expired or unauthorized. Please sign in again." },
        { "feedback_snack_bar_error", 480, FeedbackKind::error,
            "Could not connect. Check your internet connection and try again." },
        { "feedback_snack_bar_info", 480, FeedbackKind::info, "Order saved." },
        { "feedback_snack_bar_notice", 480, FeedbackKind::notice, "No navigable stops found." },
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        resize(shot.width);
        const QString message = QString::fromLatin1(shot.message);
        switch (shot.kind) {
        case FeedbackKind::info:
            feedback_.showInfo(message);
            break;
        case FeedbackKind::warning:
            feedback_.showWarning(message);
            break;
        case FeedbackKind::error:
            feedback_.showError(message);
            break;
        case FeedbackKind::notice:
            // A notice is sent through showSnackBar(), which takes the kind as an argument.
            feedback_.showSnackBar(shot.kind, message);
            break;
        }
        FeedbackCard* card = shot.width >= 1024 ? messenger_.currentToast() : messenger_.currentSnackBar();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
        // A toast's geometry is relative to the navigator and a snack bar's to the root. Both can
        // be checked against the root's rectangle because the navigator fills it.
        EXPECT_TRUE(root_.rect().contains(card->geometry()));
        // An equal text also rules out an ellipsis, so the short messages are not cut in the toast
        // either.
        EXPECT_EQ(card->messageText()->visibleLines().join(QLatin1Char(' ')), message);
        test::saveWidgetPng(&root_, QString::fromLatin1(shot.name));
    }
}

} // namespace
} // namespace dovrenta
