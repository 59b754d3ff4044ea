/*
 * Drives the code-entry screen with real key presses and clicks against a scriptable sandbox
 * service, then checks the boxes, messages, summary card, focus and route that result. The fixture
 * ties the pieces together: the session container holds the sign-in flow's state, a listener
 * copies the signed-in user for the router's guard, and the guard notes the paths it is asked for.
 * A typical test starts a code through the flow, opens the screen, types, clicks, and waits for
 * the loading flag to clear before it reads the outcome. The flow's state belongs to the session,
 * so it outlives a screen and carries over when another one is opened.
 */
#include "features/auth/presentation/otp/otp_screen.h"

#include "core/security/app_access.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/auth_flow_controller.h"
#include "features/auth/presentation/otp/otp_code_boxes.h"
#include "features/auth/presentation/otp/otp_summary_card.h"
#include "http_session_fixture.h"
#include "run_task.h"
#include "shared/router/route_guard.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/progress_spinner.h"
#include "support/clipped_texts.h"
#include "support/fake_shell_services.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;
using sandbox::ResponseOverride;
using test::runTask;
using test::waitUntil;

// Ten digits without a country code, which is the form the flow accepts. The summary card adds
// "+91 " itself while it has no user to show.
const QString lakshmi = QStringLiteral("9876543210");
const QString chef = QStringLiteral("9847000007");
const QString deliveryAgent = QStringLiteral("9847000008");
const QString otpStartPath = QStringLiteral("/api/v1/auth/otp/start");
const QString otpVerifyPath = QStringLiteral("/api/v1/auth/otp/verify");

// The sample restaurant on the sandbox, its router following the session, and
// the code screen as the router opens it.
class OtpScreenTest : public test::ThemedTest {
protected:
    // Runs after the members below are built, so the session listener is already in place when the
    // tenant is chosen.
    OtpScreenTest() { session_.selectTenant(QStringLiteral("DOVR2026")); }

    AuthFlowController& flow() { return session_.container.read(authFlowProvider.notifier()); }
    AuthFlowState state() { return session_.container.read(authFlowProvider); }
    AppRouter& router() { return router_; }
    QString sentCode(const QString& number)
    {
        // The result is dereferenced unchecked, so a code must have been started for this number
        // first.
        return *session_.sandbox.service().sessions().lastOtpCode(number);
    }
    qsizetype verifyRequests()
    {
        return session_.sandbox.requestsTo(QStringLiteral("/auth/otp/verify")).size();
    }

    // Starts a code for `number` and opens the screen for it, with the keyboard in its window.
    OtpScreen& open(const QString& phone, int width = 1280)
    {
        // The router moves first because the screen is built from its current location, and the
        // phone travels in that location's query.
        router().go(RouteNames::otp, {}, { { QStringLiteral("phone"), phone } });
        screen_ = std::make_unique<OtpScreen>(shell_, router().current());
        screen_->resize(width, 820);
        screen_->show();
        QApplication::setActiveWindow(screen_.get());
        // Qt reports a focus widget only for an active window, so without this wait the focus
        // checks could fail at random.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen_.get()));
        return *screen_;
    }
    OtpScreen& startAndOpen(const QString& number)
    {
        // The start has to succeed before the screen is built, so that the screen finds the flow's
        // user and a sent code already there.
        EXPECT_TRUE(runTask(flow().startLogin(number)).has_value());
        return open(number);
    }

    // How often the guard was asked for the route's path beyond the sign-in's
    // own move from "/otp" to the signed-in user's home path.
    qsizetype screenRequests(const QString& route)
    {
        const QString path = AppAccess::pathForRoute(route);
        // Needs a signed-in user, since the optional is dereferenced. If the route is also the
        // user's home, its path is noted twice, once for the guard's redirect and once for the
        // screen's own request: 2 - 1 = 1. For another route the count stays 1 - 0 = 1.
        const bool home = AppAccess::homePath(*session_.container.read(authControllerProvider)) == path;
        return guardedPaths_.count(path) - (home ? 1 : 0);
    }

    QLineEdit* input() { return screen_->codeBoxes()->input(); }
    // The keys go straight to the input whatever has the focus, so typing this way proves nothing
    // about focus.
    void type(const QString& text) { QTest::keyClicks(input(), text); }
    bool inputHasFocus() { return QApplication::focusWidget() == input(); }
    QString summaryText()
    {
        // An empty role badge leaves a bar at the end, which the expected texts for a card without
        // a user rely on.
        const OtpSummaryCard* card = screen_->summaryCard();
        return card->titleLabel()->text() + u'|' + card->sentLabel()->text() + u'|'
            + card->numberLabel()->text() + u'|' + card->roleBadgeText();
    }

    // The order of the members matters. The router's guard uses the user and the path list, and
    // the listener uses the router, so each is declared after what it needs and destroyed before
    // it. The screen comes last and goes first.
    test::SessionFixture session_ { 0, test::restaurantWithReceptionist() };
    // The router of the run: its guard runs again whenever the signed-in user
    // changes; every path it is asked for is noted.
    std::optional<AppUser> signedIn_;
    QStringList guardedPaths_;
    AppRouter router_ { [this](const RouteLocation& location) {
        // Noted before the guard decides, so a path that ends in a redirect is counted too.
        guardedPaths_.append(location.path);
        return appRouteGuard(location, signedIn_);
    } };
    ProviderSubscription followSession_ { session_.container.listen(
        authControllerProvider, [this](const std::optional<AppUser>&, const std::optional<AppUser>& next) {
            // Must be set before the refresh, because the refresh runs the guard, which reads it.
            signedIn_ = next;
            router_.refresh();
        }) };
    test::FakeShellServices shell_ { session_.container, router_ };
    // A pointer, so that a test can open several screens in turn or destroy one while a request is
    // still running.
    std::unique_ptr<OtpScreen> screen_;
};

TEST_F(OtpScreenTest, TheCodeTakesDigitsOnlyAndMarksTheNextBox)
{
    // No code is started here: entering digits does not depend on the flow.
    open(lakshmi);
    EXPECT_TRUE(inputHasFocus()) << "the code input has the keyboard on opening";
    OtpCodeBoxes* boxes = screen_->codeBoxes();
    EXPECT_EQ(boxes->markedIndex(), 0);

    // The letter is dropped and three digits stay, so the mark is on index 3, the fourth box. The
    // marked index equals the number of digits typed until the code is full.
    type(QStringLiteral("12a3"));
    EXPECT_EQ(boxes->code(), u"123");
    EXPECT_EQ(input()->text(), u"123");
    EXPECT_EQ(boxes->markedIndex(), 3);

    // Digits typed while a button has the keyboard still reach the code.
    screen_->resendButton()->setFocus();
    // Both keys are sent to the button: the "4" is passed on to the code and takes the focus
    // along, the "x" is dropped.
    QTest::keyClicks(screen_->resendButton(), QStringLiteral("4x"));
    EXPECT_EQ(boxes->code(), u"1234");
    EXPECT_TRUE(inputHasFocus());
    QTest::keyClick(input(), Qt::Key_Backspace);
    EXPECT_EQ(boxes->code(), u"123");

    // A pasted code keeps its first six digits; no box is marked then.
    QGuiApplication::clipboard()->setText(QStringLiteral("98 76-54 32"));
    // Emptied first so that the paste alone decides the result; the three digits typed earlier
    // would otherwise take up half the boxes.
    input()->clear();
    screen_->verifyButton()->setFocus();
    QTest::keySequence(screen_->verifyButton(), QKeySequence::Paste);
    // The clipboard holds eight digits once spaces and the hyphen are removed, 98765432, and the
    // first six are kept. Cutting to six characters before removing them would leave only 98765.
    EXPECT_EQ(boxes->code(), u"987654");
    EXPECT_EQ(input()->text(), u"987654");
    EXPECT_EQ(boxes->markedIndex(), -1);
    type(QStringLiteral("1"));
    EXPECT_EQ(boxes->code(), u"987654") << "at most six digits";

    // A press on the boxes gives the keyboard back.
    screen_->resendButton()->setFocus();
    QTest::mouseClick(boxes, Qt::LeftButton, {}, QPoint(boxes->width() - 10, OtpCodeBoxes::boxHeight / 2));
    EXPECT_TRUE(inputHasFocus());
}

TEST_F(OtpScreenTest, TheKeyboardAloneVerifiesAndTabFollowsTheButtons)
{
    startAndOpen(lakshmi);
    ASSERT_TRUE(inputHasFocus());
    // Tab goes down the buttons in reading order and back to the code.
    const QList<QWidget*> order { screen_->verifyButton(), screen_->resendButton(),
        screen_->changeNumberButton() };
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
    // Three steps back from the change-number button: resend, verify, then the code input.
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    }
    EXPECT_TRUE(inputHasFocus());

    // Enter in the code verifies it once it is whole.
    QTest::keyClick(input(), Qt::Key_Return);
    // Comparing the whole list also shows that the warning was given just once.
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::warning),
        std::vector<QString> { u"Enter the 6 digit OTP."_qs });
    type(sentCode(lakshmi));
    QTest::keyClick(input(), Qt::Key_Return);
    // A count of exactly 1 also shows that Enter on the empty code sent nothing.
    ASSERT_TRUE(waitUntil([&] { return verifyRequests() == 1 && !state().isLoading; }));
    EXPECT_NE(router().current().routeName(), u"otp");
}

TEST_F(OtpScreenTest, AnIncompleteCodeIsNotSent)
{
    startAndOpen(lakshmi);
    type(QStringLiteral("12345"));
    screen_->verifyButton()->click();
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::warning),
        std::vector<QString> { u"Enter the 6 digit OTP."_qs });
    // Something that must not happen gives no condition to wait for, so a stray request gets a
    // moment to reach the log before the count.
    QTest::qWait(50);
    EXPECT_EQ(verifyRequests(), 0);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(screen_->codeBoxes()->code(), u"12345");
}

TEST_F(OtpScreenTest, AWrongCodeShowsTheServicesMessageAndKeepsTheDigits)
{
    startAndOpen(lakshmi);
    EXPECT_TRUE(screen_->errorLabel()->isHidden());
    // The sent code might itself be 000000, and then 111111 is used, so the typed code is wrong in
    // every run.
    const QString wrong = sentCode(lakshmi) == u"000000" ? u"111111"_qs : u"000000"_qs;
    type(wrong);
    screen_->verifyButton()->click();
    // Read right after the click, before the reply can be processed: the flow starts loading
    // synchronously.
    EXPECT_TRUE(state().isLoading);
    // With all three disabled, no second request and no change of number can start while the code
    // is being checked.
    for (const QPushButton* button :
        { screen_->verifyButton(), screen_->resendButton(), screen_->changeNumberButton() }) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    EXPECT_TRUE(screen_->verifyButton()->text().isEmpty()) << "the progress ring stands in for the label";

    ASSERT_TRUE(waitUntil([&] { return !state().isLoading; }));
    EXPECT_EQ(screen_->errorLabel()->text(), u"The OTP you entered is incorrect.");
    EXPECT_FALSE(screen_->errorLabel()->isHidden());
    // The digits stay so that the user can correct a single one instead of typing all six again.
    EXPECT_EQ(screen_->codeBoxes()->code(), wrong);
    EXPECT_EQ(screen_->verifyButton()->text(), u"Verify and Continue");
    for (const QPushButton* button :
        { screen_->verifyButton(), screen_->resendButton(), screen_->changeNumberButton() }) {
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    }
    EXPECT_EQ(router().current().routeName(), u"otp");
}

TEST_F(OtpScreenTest, ResendEmptiesTheBoxesAndKeepsTheKeyboardEvenWhenItFails)
{
    startAndOpen(lakshmi);
    type(QStringLiteral("4821"));
    // Resending goes through the phone check first, so an error there is enough to make the whole
    // resend fail.
    session_.sandbox.service().setOverride(u"/api/v1/auth/phone-check"_qs,
        ResponseOverride::answer(sandbox::failureReply(429, 400, u"Too many OTP requests."_qs)));
    screen_->resendButton()->click();
    // Checked before the reply arrives: the boxes are emptied by the click itself, not by a
    // successful resend.
    EXPECT_EQ(screen_->codeBoxes()->code(), QString());
    EXPECT_EQ(screen_->codeBoxes()->markedIndex(), 0);
    EXPECT_TRUE(inputHasFocus());
    EXPECT_FALSE(screen_->resendButton()->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return !state().isLoading; }));
    EXPECT_EQ(screen_->errorLabel()->text(), u"Too many OTP requests.");
    EXPECT_TRUE(inputHasFocus());
    // The earlier start had filled in the user. Resending drops that user, and the failure does
    // not bring it back, so the card returns to its plain wording with the prefixed number.
    EXPECT_EQ(summaryText(), u"OTP sent|We sent a 6 digit code to|+91 9876543210|")
        << "the card stays cleared";
}

TEST_F(OtpScreenTest, TheSummaryFollowsTheFlowsUser)
{
    open(lakshmi);
    EXPECT_EQ(summaryText(), u"OTP sent|We sent a 6 digit code to|+91 9876543210|");

    runTask(flow().startLogin(lakshmi));
    // The same screen is still open, so the card must follow the flow's state live rather than
    // read it once when built.
    EXPECT_EQ(summaryText(), u"Welcome back, Lakshmi Iyer|We sent a WhatsApp OTP to|9876543210|Receptionist");

    // This user has an empty name and no role. The card then greets with nothing after the comma,
    // and the missing role is shown as Delivery Agent.
    session_.sandbox.service().setOverride(otpStartPath,
        ResponseOverride::answer(sandbox::successReply(Json { { "request_id", "r-1" },
            { "user", { { "name", "" }, { "mobile_number", "+91 98765 43210" } } } })));
    runTask(flow().resendOtp(lakshmi));
    EXPECT_EQ(summaryText(), u"Welcome back, |We sent a WhatsApp OTP to|+91 98765 43210|Delivery Agent")
        << "the number as the service gave it";
}

TEST_F(OtpScreenTest, WithoutAPhoneTheNumberIsEmptyAndResendAsksForTenDigits)
{
    router().go(RouteNames::otp);
    // The screen is never shown, since nothing here depends on focus or visibility.
    screen_ = std::make_unique<OtpScreen>(shell_, router().current());
    EXPECT_EQ(screen_->phone(), QString());
    EXPECT_EQ(screen_->summaryCard()->numberLabel()->text(), u"+91 ");
    screen_->resendButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !state().isLoading; }));
    EXPECT_EQ(screen_->errorLabel()->text(), u"Enter a 10 digit mobile number without the country code.");
    // The empty number is refused before anything is sent, so not even the phone check appears in
    // the log.
    EXPECT_TRUE(session_.sandbox.service().requestLog().isEmpty());
}

TEST_F(OtpScreenTest, TheDevelopmentNoticeShowsOnlyWithTheBypass)
{
    session_.sandbox.service().setOverride(otpStartPath,
        ResponseOverride::answer(sandbox::successReply(Json { { "request_id", "r-1" },
            { "development_bypass", true }, { "user", { { "name", "Lakshmi Iyer" } } } })));
    startAndOpen(lakshmi);
    EXPECT_FALSE(screen_->developmentNotice()->isHidden());
    // The empty second argument means no configured code, so the expected notice names none.
    EXPECT_EQ(
        screen_->developmentNoticeLabel()->text(), otpDevelopmentNoticeText(AppTranslations(u"en"_qs), {}));

    // Without the override the sandbox's own answer carries no bypass, and the open screen has to
    // hide the notice on the next resend.
    session_.sandbox.service().clearOverrides();
    runTask(flow().resendOtp(lakshmi));
    EXPECT_TRUE(screen_->developmentNotice()->isHidden());
}

TEST(OtpDevelopmentNotice, NamesTheConfiguredCodeOnly)
{
    const AppTranslations english(u"en"_qs);
    const QString unnamed = otpDevelopmentNoticeText(english, {});
    EXPECT_TRUE(unnamed.startsWith(u"Development OTP is active")) << unnamed.toStdString();
    // Without a configured code the notice must contain no digit at all, so it cannot suggest a
    // code.
    EXPECT_FALSE(unnamed.contains(QRegularExpression(u"\\d"_qs)));
    const QString named = otpDevelopmentNoticeText(english, u"482913"_qs);
    EXPECT_TRUE(named.contains(u"482913")) << named.toStdString();

    for (const char* language : { "ml", "hi", "ta", "bn" }) {
        const QString text = otpDevelopmentNoticeText(AppTranslations(QString::fromLatin1(language)), {});
        // A language whose text fell back to the English one would fail here.
        EXPECT_NE(text, unnamed) << language << ": a built-in text";
        EXPECT_TRUE(text.contains(u"OTP")) << language;
    }
}

TEST_F(OtpScreenTest, ChangeNumberResetsTheFlowAndGoesToSignIn)
{
    startAndOpen(lakshmi);
    screen_->changeNumberButton()->click();
    // Compared with a default-built state, so a user, error or request left over from the start
    // would show up.
    EXPECT_EQ(state(), AuthFlowState());
    EXPECT_EQ(router().current().routeName(), u"login");
}

// After a verification the screen asks for the start route of the user's
// role, whatever the role's permissions (the guard has the last word); it asks
// for nothing once it is gone.
TEST_F(OtpScreenTest, AVerifiedUserLandsOnTheStartRouteOfTheRole)
{
    const std::pair<QString, QString> cases[] = {
        { deliveryAgent, RouteNames::deliveryDashboard },
        { chef, RouteNames::adminOrders },
    };
    for (const auto& [number, route] : cases) {
        SCOPED_TRACE(number.toStdString());
        startAndOpen(number);
        type(sentCode(number));
        // Cleared after the screen is open and just before the click, so that only paths caused by
        // the verification are counted.
        guardedPaths_.clear();
        screen_->verifyButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !state().isLoading; }));
        ASSERT_TRUE(session_.container.read(authControllerProvider).has_value());
        EXPECT_EQ(screenRequests(route), 1);
        // Signing out comes before the next round because the guard moves a signed-in user away
        // from the code route, and the next screen could not be opened there.
        runTask(session_.container.read(authControllerProvider.notifier()).signOut());
        flow().reset();
    }

    // The delay keeps the verification running while the screen is destroyed below. The flow lives
    // in the session, so the sign-in still completes.
    session_.sandbox.service().setOverride(otpVerifyPath, ResponseOverride::delayed(150ms));
    startAndOpen(lakshmi);
    type(sentCode(lakshmi));
    guardedPaths_.clear();
    screen_->verifyButton()->click();
    screen_.reset();
    // Waits for the user rather than for the loading flag, since the sign-in itself is what must
    // survive the loss of the screen.
    ASSERT_TRUE(waitUntil([&] { return session_.container.read(authControllerProvider).has_value(); }));
    const AppUser user = *session_.container.read(authControllerProvider);
    EXPECT_EQ(screenRequests(roleStartRouteName(user.role)), 0);
    EXPECT_EQ(router().current().location.path, AppAccess::homePath(user)) << "only the guard moved on";
}

// In both layouts and themes, with and without the development notice: every
// text shows whole and the code takes the keyboard (saved as PNGs for review).
TEST_F(OtpScreenTest, ScreenshotsShowEveryTextWholeWithTheCodeFocused)
{
    session_.sandbox.service().setOverride(otpStartPath,
        ResponseOverride::answer(
            sandbox::successReply(Json { { "request_id", "r-1" }, { "development_bypass", true },
                { "user",
                    { { "name", "Lakshmi Iyer" }, { "mobile_number", "9876543210" },
                        { "role", "receptionist" } } } })));
    runTask(flow().startLogin(lakshmi));
    // The shots with the notice come first: they share the code started above, while a plain shot
    // resets the flow and nothing in the loop starts it again.
    const struct {
        const char* name;
        ThemeBrightness brightness;
        int width;
        bool notice;
    } shots[] = {
        { "otp_screen_wide_light", ThemeBrightness::light, 1280, true },
        { "otp_screen_narrow_light", ThemeBrightness::light, 899, true },
        { "otp_screen_wide_dark", ThemeBrightness::dark, 1280, true },
        { "otp_screen_narrow_dark_plain", ThemeBrightness::dark, 899, false },
        { "otp_screen_wide_light_plain", ThemeBrightness::light, 1280, false },
    };
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        // Applied before the screen is built, so that the new widgets start out in the right
        // theme.
        AppTheme(shot.brightness).apply(*qApp);
        if (!shot.notice) {
            // No code started: the card's plain wording and the flow's error.
            flow().reset();
            runTask(flow().verifyOtp(u"000000"_qs));
        }
        open(lakshmi, shot.width);
        // Both codes are incomplete, so one box stays marked in every picture: the fourth after
        // three digits, the sixth after five.
        type(shot.notice ? u"482"_qs : u"48291"_qs);
        // The mark moves with an animation; waiting past its end keeps the picture from catching
        // it halfway.
        QTest::qWait(OtpCodeBoxes::markAnimationMs + 50);
        EXPECT_EQ(test::clippedTexts(screen_.get()), QStringList());
        EXPECT_EQ(screen_->developmentNotice()->isVisible(), shot.notice);
        EXPECT_TRUE(inputHasFocus());
        EXPECT_FALSE(test::saveWidgetPng(screen_.get(), QString::fromLatin1(shot.name)).isEmpty());
    }

    // While the code is checked, the progress ring stands in the verify button.
    session_.sandbox.service().setOverride(otpVerifyPath, ResponseOverride::delayed(500ms));
    // The plain shots left the flow reset, so a code has to be started again before one can be
    // checked.
    runTask(flow().startLogin(lakshmi));
    open(lakshmi, 899);
    type(u"482913"_qs);
    screen_->verifyButton()->click();
    // This wait must stay shorter than the 500 ms reply delay, or the ring would be gone before
    // the checks and the picture.
    QTest::qWait(OtpCodeBoxes::markAnimationMs + 50);
    EXPECT_TRUE(screen_->verifyButton()->text().isEmpty());
    EXPECT_TRUE(screen_->verifyButton()->findChild<ProgressSpinner*>()->isVisible());
    EXPECT_FALSE(test::saveWidgetPng(screen_.get(), u"otp_screen_verifying"_qs).isEmpty());
    // Lets the delayed reply arrive while the fixture still exists, instead of leaving a request
    // running into its teardown.
    EXPECT_TRUE(waitUntil([&] { return !state().isLoading; }));
}

} // namespace
} // namespace dovrenta
