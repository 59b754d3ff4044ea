// AppScreen: a screen written with the kit alone, driven as a user would.
#include "gate.h"
#include "run_task.h"
#include "shared/router/app_routes.h"
#include "shared/widgets/app_screen.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell_services.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

class NoteCount : public Notifier<int> {
public:
    int build() override { return 2; }
    void set(int count) { setState(count); }
};
const NotifierProvider<NoteCount> noteCountProvider;

// Shows a provider, asks before it deletes, deletes with a busy state, picks a
// table in a sheet, and navigates: with no lifetime or busy code of its own.
class NotesScreen : public AppScreen {
public:
    NotesScreen(ShellServices& shell, const RouteEntry& entry, std::function<QCoro::Task<>()> deleteNotes)
        : AppScreen(shell, entry, { .title = QStringLiteral("Notes"), .showBack = true })
    {
        body()->addWidget(count);
        body()->addWidget(remove);
        body()->addWidget(pick);
        bind(noteCountProvider, [this](int notes) {
            count->setText(t("notes.count", "{n} notes").replace(u"{n}"_qs, QString::number(notes)));
        });
        connect(this, &AppScreen::busyChanged, remove, &QWidget::setDisabled);
        connect(remove, &QPushButton::clicked, this, [this, deleteNotes] {
            run(
                dialogs().confirm(this,
                    { t("notes.delete.title", "Delete the notes?"),
                        t("notes.delete.message", "They cannot be restored."), t("common.cancel", "Cancel"),
                        t("common.delete", "Delete") }),
                [this, deleteNotes](bool confirmed) {
                    if (confirmed) {
                        runBusy(
                            deleteNotes(), [this] { router().go(RouteNames::tables); },
                            logFailure("Deleting the notes"));
                    }
                },
                logFailure("Asking before deleting"));
        });
        connect(pick, &QPushButton::clicked, this, [this] {
            const auto tables = [](SheetAnswer<QString> answer) {
                auto* table = new QPushButton(u"Table 4"_qs);
                QObject::connect(table, &QPushButton::clicked, table, [answer] { answer(u"t4"_qs); });
                return table;
            };
            run(
                dialogs().sheet<QString>(this, tables),
                [this](const std::optional<QString>& table) {
                    if (table) {
                        router().go(RouteNames::tableDetails, { { u"tableId"_qs, *table } });
                    }
                },
                logFailure("Picking a table"));
        });
        retranslate();
    }

    QLabel* count = new QLabel;
    QPushButton* remove = new QPushButton;
    QPushButton* pick = new QPushButton;

protected:
    void retranslate() override
    {
        remove->setText(t("common.delete", "Delete"));
        pick->setText(t("notes.pick_table", "Pick a table"));
    }
};

class AppScreenTest : public ::testing::Test {
protected:
    AppScreenTest()
    {
        shell.setUser(test::shellUser(AppRole::admin));
        router.go(RouteNames::tables);
    }

    std::unique_ptr<NotesScreen> open()
    {
        auto screen = std::make_unique<NotesScreen>(shell, router.current(), [this]() -> QCoro::Task<> {
            ++deletions;
            co_await test::wait(deleting);
        });
        screen->resize(1280, 720);
        screen->show();
        return screen;
    }

    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    ProviderContainer container { [this] {
        auto overrides = test::shellStateInTestHands();
        overrides.push_back(dialogsProvider.overrideWithValue(dialogs));
        return overrides;
    }() };
    test::FakeShellServices shell { container, router };
    AppRouter router { test::guardOver(container) };
    std::shared_ptr<test::Gate> deleting = test::Gate::make();
    int deletions = 0;
};

TEST_F(AppScreenTest, AScreenOnTheKitFollowsItsProvidersAndTextsInsideThePageFrame)
{
    auto screen = open();
    ASSERT_TRUE(screen->page());
    EXPECT_EQ(screen->page()->shownTitle(), u"Notes");
    EXPECT_TRUE(screen->page()->isAncestorOf(screen->count));
    EXPECT_EQ(screen->count->text(), u"2 notes");
    container.read(noteCountProvider.notifier()).set(5);
    EXPECT_EQ(screen->count->text(), u"5 notes");

    shell.setTexts(AppTranslations(u"en"_qs, { { u"common.delete"_qs, u"Remove"_qs } }));
    EXPECT_EQ(screen->remove->text(), u"Remove") << "retranslated when the language changes";
}

TEST_F(AppScreenTest, AnActionAsksFirstRunsBusyAndNavigatesOnlyWhileTheScreenLives)
{
    auto screen = open();
    dialogs->confirmAnswers = { false, true, true };
    screen->remove->click();
    ASSERT_EQ(dialogs->confirmations.size(), 1);
    EXPECT_EQ(dialogs->confirmations[0].title, u"Delete the notes?");
    EXPECT_EQ(deletions, 0) << "Cancel deletes nothing";

    screen->remove->click();
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->remove->isEnabled());
    deleting->open();
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->remove->isEnabled());
    EXPECT_EQ(router.current().routeName(), RouteNames::tables);

    // The screen goes while the deletion runs: nothing navigates, nothing crashes.
    router.go(RouteNames::kitchen);
    deleting = test::Gate::make();
    screen->remove->click();
    EXPECT_EQ(deletions, 2);
    screen.reset();
    deleting->open();
    EXPECT_EQ(router.current().routeName(), RouteNames::kitchen);
}

TEST_F(AppScreenTest, ASheetAnswersTheScreenWhichNavigatesWithTheChoice)
{
    auto screen = open();
    screen->pick->click();
    ASSERT_TRUE(dialogs->openSheet());
    dialogs->dismissSheet();
    EXPECT_EQ(router.current().routeName(), RouteNames::tables) << "a dismissed sheet chooses nothing";

    screen->pick->click();
    auto* table = qobject_cast<QPushButton*>(dialogs->openSheet());
    ASSERT_TRUE(table);
    table->click();
    EXPECT_EQ(router.current().routeName(), RouteNames::tableDetails);
    EXPECT_EQ(router.current().pathParameters.value(u"tableId"_qs), u"t4");
}

} // namespace
} // namespace dovrenta
