// The expense form and history screens against the sandbox.
#include "core/localization/app_localization_providers.h"
#include "features/agents/data/agents_repository.h"
#include "features/auth/application/auth_controller.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/expenses/presentation/expense_form_screen.h"
#include "features/expenses/presentation/expense_history_screen.h"
#include "features/orders/data/orders_repository.h"
#include "http_session_fixture.h"
#include "layout_check.h"
#include "machine_zone.h"
#include "run_task.h"
#include "shared/router/app_router.h"
#include "shared/router/route_guard.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/async_view.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"
#include "support/sandbox_member_sign_in.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// Ids of two members of the sandbox's sample staff: the first is the agent who signs in below, the
// second the office user.
const QString anilKumarId = QStringLiteral("3af15aa4-5f66-45a9-88c7-f8624e3b73a0");
const QString arjunMenonId = QStringLiteral("b11c21ce-332a-4718-a0d2-f6d52b20b4e9");

// Gives each test a session on the sandbox with a restaurant already selected but nobody signed
// in. Tests call signInAs first, then pullLocalData if they need orders or staff in the local
// tables, and only then open a screen. Requests are judged from the sandbox's log, messages from
// the session's feedback.
class ExpenseScreensTest : public test::ThemedTest {
protected:
    // The translations are watched, not read once, so a change of the test texts reaches whatever
    // depends on them. The language list is answered from the built-in languages.
    ExpenseScreensTest()
        : session_(0, std::nullopt,
            { dialogsProvider.overrideWithValue(dialogs_),
                activeTranslationsProvider.overrideWith(
                    [](Ref& ref) { return ref.watch(test::testTextsProvider); }),
                availableAppLanguagesProvider.overrideWith(
                    [](Ref&) -> QCoro::Task<QList<AppLanguage>> { co_return builtInAppLanguages(); }) })
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
    }

    // Signs that member of the sample restaurant in, with the role's own permissions.
    void signInAs(const QString& mobileNumber)
    {
        test::signInSandboxMember(session_, mobileNumber);
        // Drops the sign-in's own requests, so later checks see only what the screen caused.
        session_.sandbox.service().requestLog().clear();
    }

    // Goes to the location first, because the screen is built from the router's current route. The
    // caller owns the screen, which as a local of the test is destroyed before the session and
    // router it uses. The window is made active so that key presses and focus behave as for a
    // user.
    template <class Screen> std::unique_ptr<Screen> open(const QString& location, int width = 1280)
    {
        router_.goToLocation(location);
        auto screen = std::make_unique<Screen>(shell_, router_.current());
        screen->resize(width, 900);
        screen->show();
        QApplication::setActiveWindow(screen.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return screen;
    }

    // Returns the live records of the sandbox's first tenant by reference, so a test can also look
    // at what its own requests added.
    sandbox::TenantRecords& records()
    {
        return session_.sandbox.service().records().of(session_.sandbox.service().store().tenants().front());
    }

    // The sandbox's orders and staff, pulled into the local tables.
    void pullLocalData()
    {
        auto staff = session_.container.read(agentsRepositoryProvider);
        test::runTask(staff->syncAgents());
        test::runTask(staff->syncAdmins());
        test::runTask(session_.container.read(ordersRepositoryProvider)->syncOrders());
        session_.sandbox.service().requestLog().clear();
    }

    // The messages in the order shown, without their kind. They pile up until a test clears
    // session_.feedback.shown.
    QStringList snackBars() const
    {
        QStringList messages;
        for (const auto& [kind, message] : session_.feedback.shown) {
            messages.append(message);
        }
        return messages;
    }

    // The HTTP methods of the requests to the expenses collection, oldest first. Matching the end
    // of the path leaves out longer paths below it, and reads count as well as bookings.
    QStringList expenseRequests()
    {
        QStringList found;
        for (const auto& entry : session_.sandbox.service().requestLog().entries()) {
            if (entry.path.endsWith(u"/expenses")) {
                found.append(QString::fromLatin1(entry.method));
            }
        }
        return found;
    }

    // Takes the last request of any path, so the log must not be empty and the booking must be its
    // latest entry. Callers wait for the save before asking. An entry without JSON gives a null
    // value.
    Json lastExpenseBody()
    {
        return session_.sandbox.service().requestLog().entries().constLast().json().value_or(Json());
    }

    // Declared before session_, whose overrides take this pointer while the fixture is being
    // constructed.
    std::shared_ptr<test::FakeDialogs> dialogs_ = std::make_shared<test::FakeDialogs>();
    test::SessionFixture session_;
    test::FakeShellServices shell_ { session_.container, router_ };
    AppRouter router_ { test::guardOver(session_.container) };
};

QStringList itemTexts(const QComboBox* menu)
{
    QStringList texts;
    for (int index = 0; index < menu->count(); ++index) {
        texts.append(menu->itemText(index));
    }
    return texts;
}

// The amount is checked before the session, and nothing is sent for either.
TEST_F(ExpenseScreensTest, TheFormChecksTheAmountThenTheSession)
{
    signInAs(QStringLiteral("9847000008"));
    auto screen = open<ExpenseFormScreen>(QStringLiteral("/agent/expenses/new"));
    // Signed-out cases must stay last, since nothing signs the member in again. "abc" while signed
    // out still gets the amount message, which proves the order of the checks; "12.5" passes the
    // amount check and so reaches the session check.
    const struct {
        const char* amount;
        bool signedIn;
        const char* message;
    } cases[] = {
        { "0", true, "Enter a valid expense amount." },
        { "-5", true, "Enter a valid expense amount." },
        { "abc", true, "Enter a valid expense amount." },
        { "abc", false, "Enter a valid expense amount." },
        { "12.5", false, "Please sign in again." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // Signs out only once: on the next signed-out case the provider already holds no session.
        if (!c.signedIn && session_.container.read(authControllerProvider)) {
            test::runTask(session_.container.read(authControllerProvider.notifier()).signOut());
        }
        // The whole list is compared below, so messages of earlier cases or of the sign-out must
        // be gone.
        session_.feedback.shown.clear();
        screen->amountField()->setText(QString::fromLatin1(c.amount));
        screen->saveButton()->click();
        EXPECT_EQ(snackBars(), QStringList { QString::fromLatin1(c.message) });
    }
    // Counts only expense requests, so traffic from signing out does not matter here.
    EXPECT_TRUE(expenseRequests().isEmpty());
}

// The office books for anyone on the local lists, once however often Save is pressed.
TEST_F(ExpenseScreensTest, TheOfficeBooksAnExpenseForAnAgentOnce)
{
    signInAs(QStringLiteral("9847000002"));
    // The menus of people and orders are filled from the local tables, so these need their rows
    // before the form opens.
    pullLocalData();
    const QString orderId = json::readText(records().orders[0], "id");
    auto screen = open<ExpenseFormScreen>(QStringLiteral("/admin/expenses/new"));
    QComboBox* expenseFor = screen->expenseForMenu();
    ASSERT_NE(expenseFor, nullptr);
    // The menu fills asynchronously, and findData returns -1 until the agent is there.
    ASSERT_TRUE(test::waitUntil([&] { return expenseFor->findData(anilKumarId) >= 0; }));
    EXPECT_EQ(expenseFor->currentData().toString(), arjunMenonId) << "the signed-in user is chosen first";
    EXPECT_EQ(itemTexts(screen->typeMenu()),
        (QStringList { u"Petrol"_qs, u"Parking"_qs, u"Toll"_qs, u"Other"_qs }));
    // The order must lie above index 0, which is taken by "No related order". A test for >= 0
    // would also accept a match on that entry.
    ASSERT_TRUE(test::waitUntil([&] { return screen->orderMenu()->findData(orderId) > 0; }));
    EXPECT_EQ(screen->orderMenu()->itemText(0), u"No related order"_qs);

    expenseFor->setCurrentIndex(expenseFor->findData(anilKumarId));
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the pick is
    // completed by hand.
    Q_EMIT expenseFor->activated(expenseFor->currentIndex());
    // Index 1 is Parking in the item order checked above, and is expected as "parking" in the
    // body.
    screen->typeMenu()->setCurrentIndex(1);
    screen->orderMenu()->setCurrentIndex(screen->orderMenu()->findData(orderId));
    QTest::keyClicks(screen->amountField(), QStringLiteral("12.5"));
    screen->notesField()->setPlainText(QStringLiteral("   "));
    // The event loop does not run between the two clicks, so the second one comes right on top of
    // the first. The log must still hold a single POST.
    screen->saveButton()->click();
    screen->saveButton()->click();
    // Leaving for the history route marks the end of the save; only then are the log and the body
    // read.
    ASSERT_TRUE(test::waitUntil([&] { return router_.current().routeName() == u"adminExpenses"_qs; }));
    EXPECT_EQ(expenseRequests(), QStringList { u"POST"_qs });
    const Json body = lastExpenseBody();
    // The expense belongs to the chosen agent while its creator stays the signed-in user, so the
    // two ids differ.
    EXPECT_EQ(json::readText(body, "agent_id"), anilKumarId);
    EXPECT_EQ(json::readText(body, "created_by_user_id"), arjunMenonId);
    EXPECT_EQ(json::readText(body, "expense_type"), u"parking"_qs);
    EXPECT_EQ(json::readDouble(body, "amount"), 12.5);
    EXPECT_EQ(json::readText(body, "order_id"), orderId);
    EXPECT_EQ(json::find(body, "notes"), nullptr) << "blank notes are not sent";
    EXPECT_TRUE(snackBars().contains(u"Expense saved."_qs));
}

// Without the right to book for others the choice is not offered: the agent
// books for themself even before the local agent list holds them.
TEST_F(ExpenseScreensTest, AnAgentBooksOnlyForThemself)
{
    signInAs(QStringLiteral("9847000008"));
    // The office location is tried as well: the missing choice follows from the member's
    // permissions, not from the route.
    for (const QString& location : { u"/agent/expenses/new"_qs, u"/admin/expenses/new"_qs }) {
        SCOPED_TRACE(location.toStdString());
        // Without this the second pass would find the first pass's POST and stop waiting at once.
        session_.sandbox.service().requestLog().clear();
        auto screen = open<ExpenseFormScreen>(location);
        EXPECT_EQ(screen->expenseForMenu(), nullptr);
        QTest::keyClicks(screen->amountField(), QStringLiteral("40"));
        // Return in the amount field saves just as the button does.
        QTest::keyClick(screen->amountField(), Qt::Key_Return);
        // A logged request shows only that the save has begun. The button being enabled again
        // shows that it has ended, so the screen is not destroyed in the middle of it.
        ASSERT_TRUE(test::waitUntil(
            [&] { return !expenseRequests().isEmpty() && screen->saveButton()->isEnabled(); }));
        EXPECT_EQ(json::readText(lastExpenseBody(), "agent_id"), anilKumarId);
        EXPECT_EQ(json::readText(lastExpenseBody(), "expense_type"), u"petrol"_qs);
    }
    // One expense for each of the two locations.
    EXPECT_EQ(records().expenses.size(), 2u);
}

TEST_F(ExpenseScreensTest, TheHistoryListsTheStoredExpensesNewestFirst)
{
    signInAs(QStringLiteral("9847000002"));
    auto repository = session_.container.read(expensesRepositoryProvider);
    const QDateTime morning(QDate(2026, 1, 14), QTime(9, 0));
    // Amounts are given in paise: 12050 is shown as ₹120.50, and 150000 as ₹1,500 without decimals
    // because no paise are left over.
    test::runTask(repository->addExpense({ .agentId = anilKumarId,
        .ownerUserName = u"Anil Kumar"_qs,
        .expenseType = ExpenseType::toll,
        .amountPaise = 12050,
        .expenseDate = morning }));
    test::runTask(repository->addExpense({ .agentId = arjunMenonId,
        .expenseType = ExpenseType::other,
        .amountPaise = 150000,
        .expenseDate = morning.addDays(1),
        .notes = u"Printer paper"_qs }));
    auto screen = open<ExpenseHistoryScreen>(QStringLiteral("/admin/expenses"));
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownExpenses().size() == 2; }));
    EXPECT_EQ(screen->countLabel()->text(), u"2 expenses"_qs);
    EXPECT_FALSE(screen->page()->backButton()->isVisibleTo(screen.get())) << "a page of the sidebar";
    EXPECT_EQ(screen->shownExpenses()[0].notes, u"Printer paper"_qs);
    QStringList amounts;
    // The labels are expected in the order of the cards, so this also checks that newest first
    // holds on screen and not just in shownExpenses().
    for (const QLabel* amount : screen->findChildren<QLabel*>(QStringLiteral("expenseAmount"))) {
        amounts.append(amount->text());
    }
    EXPECT_EQ(amounts, (QStringList { u"₹1,500"_qs, u"₹120.50"_qs }));
    const QStringList lines = [&] {
        QStringList texts;
        for (const QLabel* label : screen->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        return texts;
    }();
    // One label carries all three lines. The creator is the signed-in office user, and an expense
    // without notes says so instead of leaving the line out.
    EXPECT_TRUE(lines.contains(u"For: Anil Kumar\nCreated by: Arjun Menon\nNo notes"_qs))
        << lines.join(u'|').toStdString();

    // The filter works at once on the loaded list, without a wait, and the count label follows it
    // down to the singular form.
    screen->filterByDate(morning.date());
    ASSERT_EQ(screen->shownExpenses().size(), 1);
    EXPECT_EQ(screen->shownExpenses()[0].expenseType, ExpenseType::toll);
    EXPECT_EQ(screen->countLabel()->text(), u"1 expense"_qs);

    // From the office history the add button leads to the office form's route.
    screen->addButton()->click();
    EXPECT_EQ(router_.current().routeName(), u"adminExpenseCreate"_qs);
}

// On a machine in UTC an expense at 00:15 in India lies on the India day, as in the reports.
TEST_F(ExpenseScreensTest, TheDayFilterCountsTheBusinessDayWhateverTheMachinesZone)
{
    // Declared first so that it is destroyed last, after the screen and the dates made under this
    // zone.
    const test::MachineZone zone("UTC");
    signInAs(QStringLiteral("9847000002"));
    auto repository = session_.container.read(expensesRepositoryProvider);
    // 00:15 on 15 January in India is 18:45 on the 14th in UTC.
    test::runTask(repository->addExpense({ .agentId = anilKumarId,
        .ownerUserName = u"Anil Kumar"_qs,
        .expenseType = ExpenseType::parking,
        .amountPaise = 7500,
        .expenseDate = QDateTime(QDate(2026, 1, 14), QTime(18, 45), Qt::UTC) }));
    auto screen = open<ExpenseHistoryScreen>(QStringLiteral("/admin/expenses"));
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownExpenses().size() == 1; }));
    // A filter on the machine's own date would show the expense here and lose it on the 15th.
    screen->filterByDate(QDate(2026, 1, 14));
    EXPECT_TRUE(screen->shownExpenses().isEmpty());
    screen->filterByDate(QDate(2026, 1, 15));
    EXPECT_EQ(screen->shownExpenses().size(), 1);
}

TEST_F(ExpenseScreensTest, TheHistoryShowsTypesAndDatesInTheSelectedLanguage)
{
    signInAs(QStringLiteral("9847000002"));
    auto repository = session_.container.read(expensesRepositoryProvider);
    const QDate day(2026, 1, 14);
    // One expense of each type on the same day, so all four type names are on screen together even
    // after the day filter.
    for (const ExpenseType type : allExpenseTypes) {
        test::runTask(repository->addExpense({ .agentId = anilKumarId,
            .ownerUserName = u"Anil Kumar"_qs,
            .expenseType = type,
            .amountPaise = 12050,
            .expenseDate = QDateTime(day, QTime(9, 0)) }));
    }
    const struct {
        const char* language;
        const char* types[4]; // petrol, parking, toll, other
    } cases[] = {
        { "en", { "Petrol", "Parking", "Toll", "Other" } },
        { "hi", { "पेट्रोल", "पार्किंग", "टोल", "अन्य" } },
        { "ta", { "பெட்ரோல்", "பார்க்கிங்", "சுங்கம்", "மற்றவை" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        shell_.setTexts(AppTranslations(QString::fromLatin1(c.language)));
        // The month's short name in that language (never the English one but in English).
        const QString month = QLocale(QString::fromLatin1(c.language)).monthName(1, QLocale::ShortFormat);
        // If the locale data were missing, the month would read "Jan" in Hindi and Tamil too, and
        // the date check below would prove nothing about translation.
        EXPECT_EQ(month == u"Jan", QByteArray(c.language) == "en") << month.toStdString();
        for (const int width : { 900, 1920 }) {
            // A fresh screen for each width, opened after the texts were set, so it is built in
            // the language under test.
            auto screen = open<ExpenseHistoryScreen>(QStringLiteral("/admin/expenses"), width);
            ASSERT_TRUE(test::waitUntil([&] { return screen->shownExpenses().size() == 4; }));
            screen->filterByDate(day);
            const auto* date = screen->findChild<QLineEdit*>(QStringLiteral("expenseDateFilter"));
            ASSERT_NE(date, nullptr);
            // The filter field must show the chosen day with the month name of the app's language,
            // whatever the machine's own locale is.
            EXPECT_TRUE(date->text().contains(month)) << date->text().toStdString();
            QStringList shown;
            for (const QLabel* label : screen->findChildren<QLabel*>()) {
                shown.append(label->text());
            }
            for (const char* type : c.types) {
                EXPECT_TRUE(shown.contains(QString::fromUtf8(type))) << type;
            }
            // The cards of the day filtered show from the event loop.
            test::settleLayouts();
            // Language and width are part of the name, as in expense_history_types_hi_900, so the
            // pictures do not overwrite one another.
            EXPECT_FALSE(test::saveWidgetPng(screen.get(),
                u"expense_history_types_"_qs + QString::fromLatin1(c.language) + u'_'
                    + QString::number(width))
                             .isEmpty());
        }
    }
    shell_.setTexts(AppTranslations(QStringLiteral("en")));
}

TEST_F(ExpenseScreensTest, AFailedPullShowsTheErrorOnlyWhileNothingIsStored)
{
    signInAs(QStringLiteral("9847000008"));
    // Only GET fails; other methods on this path and all other paths keep their normal answers.
    session_.sandbox.service().setOverride(u"/api/v1/expenses"_qs,
        sandbox::ResponseOverride::answer(sandbox::failureReply(
            500, 300, u"The service is having trouble right now. Please try again later."_qs)),
        "GET");
    auto screen = open<ExpenseHistoryScreen>(QStringLiteral("/agent/expenses"));
    // Nothing has been booked or stored in this test, so the failed pull has no list to fall back
    // on and the view turns to its error state.
    ASSERT_TRUE(test::waitUntil([&] { return screen->view()->state() == AsyncView::State::error; }));
    EXPECT_TRUE(screen->view()->errorLabel()->text().startsWith(u"Could not load expenses\n"_qs));
    EXPECT_FALSE(screen->findChild<QLabel*>(u"expenseCount"_qs)->isVisibleTo(screen.get()))
        << "a list that could not load counts nothing";
    EXPECT_FALSE(screen->page()->backButton()->isVisibleTo(screen.get())) << "a top-level page for agents";
    // Both lines of the failure show whole, in every language and width.
    AppTheme(ThemeBrightness::light).apply(*qApp);
    // The open screen is kept and only its texts and size change, so this also covers switching
    // the language while an error is showing.
    for (const char* language : { "en", "ml", "hi", "ta", "bn" }) {
        shell_.setTexts(AppTranslations(QString::fromLatin1(language)));
        for (const int width : { 900, 1280 }) {
            screen->resize(width, 900);
            // Lets the new size and texts reach the layout before it is measured.
            QCoreApplication::processEvents();
            EXPECT_EQ(test::layoutFaults(screen->view()), QStringList()) << language << " at " << width;
        }
    }
    shell_.setTexts(AppTranslations(QStringLiteral("en")));

    // The override has to go before the retry, or the same failure would come back. The pull then
    // succeeds with no expenses, so the view ends as empty and the count is shown again.
    session_.sandbox.service().clearOverrides();
    screen->view()->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->view()->state() == AsyncView::State::empty; }));
    EXPECT_TRUE(screen->findChild<QLabel*>(u"expenseCount"_qs)->isVisibleTo(screen.get()));
}

TEST_F(ExpenseScreensTest, ScreenshotsShowEveryTextWhole)
{
    signInAs(QStringLiteral("9847000002"));
    // Fills the local orders and staff, which the form's menus offer and the first expense's order
    // refers to.
    pullLocalData();
    auto repository = session_.container.read(expensesRepositoryProvider);
    // The long note and the related order make this the card with the most text to fit; the second
    // expense has neither.
    test::runTask(repository->addExpense({ .agentId = anilKumarId,
        .ownerUserName = u"Anil Kumar"_qs,
        .orderId = json::readText(records().orders[0], "id"),
        .expenseType = ExpenseType::petrol,
        .amountPaise = 45075,
        .expenseDate = QDateTime(QDate(2026, 1, 15), QTime(9, 0)),
        .notes = u"Full tank before the evening deliveries to Kakkanad and Edappally"_qs }));
    test::runTask(repository->addExpense({ .agentId = arjunMenonId,
        .expenseType = ExpenseType::parking,
        .amountPaise = 4000,
        .expenseDate = QDateTime(QDate(2026, 1, 15), QTime(11, 0)) }));
    // Pairs both widths with both themes and adds Malayalam and Tamil, whose texts take different
    // room from the English ones.
    const struct {
        const char* name;
        ThemeBrightness brightness;
        const char* language;
        int width;
    } shots[] = {
        { "wide_light", ThemeBrightness::light, "en", 1280 },
        { "narrow_light", ThemeBrightness::light, "en", 900 },
        { "wide_dark", ThemeBrightness::dark, "en", 1280 },
        { "narrow_dark_ml", ThemeBrightness::dark, "ml", 900 },
        { "wide_ta", ThemeBrightness::light, "ta", 1280 },
    };
    for (const auto& shot : shots) {
        // Theme and texts are set before the screens are made, so each one is built with them.
        AppTheme(shot.brightness).apply(*qApp);
        shell_.setTexts(AppTranslations(QString::fromLatin1(shot.language)));
        // Holds functions rather than finished screens, so only one screen exists at a time. They
        // capture shot by reference and are used up within the same pass.
        const std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> screens {
            { u"expense_history_"_qs,
                [&] { return open<ExpenseHistoryScreen>(u"/admin/expenses"_qs, shot.width); } },
            { u"expense_form_"_qs,
                [&] { return open<ExpenseFormScreen>(u"/admin/expenses/new"_qs, shot.width); } },
        };
        for (const auto& [prefix, make] : screens) {
            const QString name = prefix + QString::fromLatin1(shot.name);
            std::unique_ptr<QWidget> screen = make();
            // Only the history has a list to wait for; without the wait the picture could show it
            // still loading.
            if (auto* history = dynamic_cast<ExpenseHistoryScreen*>(screen.get())) {
                EXPECT_TRUE(test::waitUntil([&] { return history->shownExpenses().size() == 2; }))
                    << name.toStdString();
            }
            // Gives the event loop time to finish layouts and late loads before the screen is
            // measured and saved.
            QTest::qWait(300);
            EXPECT_EQ(test::layoutFaults(screen.get()), QStringList()) << name.toStdString();
            EXPECT_FALSE(test::saveWidgetPng(screen.get(), name).isEmpty());
        }
    }
    shell_.setTexts(AppTranslations(QStringLiteral("en")));
    // The theme is applied to the whole application, which later tests in the same process share,
    // so the light one is put back.
    AppTheme(ThemeBrightness::light).apply(*qApp);
}

} // namespace
} // namespace dovrenta
