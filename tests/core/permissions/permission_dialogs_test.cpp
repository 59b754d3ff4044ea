/*
 * Opens the real dialogs over a shown widget and operates them with simulated clicks and keys.
 * Each test starts the call without waiting, finds the dialog by its object name, acts on it and
 * only then runs the task to its result. Running the task first would wait for an answer that
 * nobody gives.
 */
#include "core/permissions/permission_dialogs.h"

#include "run_task.h"
#include "widget_snapshot.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

// The order is title, message, allow button and the close button's tooltip, as the checks below
// find them.
const PermissionExplanation explanation { u"Camera access"_qs, u"We need camera access."_qs,
    u"Allow camera"_qs, u"Close"_qs };
const PermissionBlockedPrompt blocked { u"Permission blocked"_qs, u"Camera permission is blocked."_qs,
    u"Cancel"_qs, u"Open settings"_qs };

class PermissionDialogsTest : public testing::Test {
protected:
    void SetUp() override
    {
        screen.resize(900, 600);
        screen.show();
    }

    // Looks among the descendants of screen, so a dialog opened without it as an ancestor is not
    // found. The pointer is null if no dialog of that name turned up, so callers assert on it
    // before use.
    QDialog* openDialog(const char* name)
    {
        QDialog* dialog = nullptr;
        test::waitUntil([&] {
            dialog = screen.findChild<QDialog*>(QLatin1String(name));
            return dialog != nullptr && dialog->isVisible();
        });
        return dialog;
    }

    // Null unless both the type and the object name match.
    template <typename W> W* part(QDialog* dialog, const char* name)
    {
        return dialog->findChild<W*>(QLatin1String(name));
    }

    QWidget screen;
    PermissionDialogs dialogs;
};

// Each way out gets a freshly opened dialog, since any of them ends it: the allow button gives
// true, while the close button and Escape give false.
TEST_F(PermissionDialogsTest, ExplanationAnswersTrueOnlyForTheAllowButton)
{
    enum class Action { allow, close, escape };
    const std::pair<Action, bool> cases[]
        = { { Action::allow, true }, { Action::close, false }, { Action::escape, false } };
    for (const auto& [action, expected] : cases) {
        auto answer = dialogs.showExplanation(&screen, explanation);
        QDialog* dialog = openDialog(PermissionDialogs::explanationDialogName);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        auto* close = part<QToolButton>(dialog, PermissionDialogs::closeButtonName);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->toolTip(), u"Close"_qs);
        auto* allow = part<QPushButton>(dialog, PermissionDialogs::allowButtonName);
        ASSERT_NE(allow, nullptr);
        EXPECT_EQ(allow->text(), u"Allow camera"_qs);
        QStringList labels;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            labels.append(label->text());
        }
        // The exact list also fixes the order, title before message, and fails if another label is
        // added to the dialog.
        EXPECT_EQ(labels, (QStringList { u"Camera access"_qs, u"We need camera access."_qs }));
        if (action == Action::allow) {
            test::saveWidgetPng(dialog, u"permission_explanation_dialog"_qs);
            QTest::mouseClick(allow, Qt::LeftButton);
        } else if (action == Action::close) {
            QTest::mouseClick(close, Qt::LeftButton);
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        // The task is moved because it can be awaited by one owner only; answer must not be used
        // afterwards.
        EXPECT_EQ(runTask(std::move(answer)), expected);
    }
}

TEST_F(PermissionDialogsTest, BlockedPromptOffersCancelThenOpenSettings)
{
    for (const bool openSettings : { false, true }) {
        auto answer = dialogs.showBlockedPrompt(&screen, blocked);
        QDialog* dialog = openDialog(PermissionDialogs::blockedDialogName);
        ASSERT_NE(dialog, nullptr);
        auto* cancel = part<QPushButton>(dialog, PermissionDialogs::cancelButtonName);
        auto* open = part<QPushButton>(dialog, PermissionDialogs::openSettingsButtonName);
        ASSERT_TRUE(cancel && open);
        EXPECT_EQ(cancel->text(), u"Cancel"_qs);
        EXPECT_EQ(open->text(), u"Open settings"_qs);
        // Positions are relative to the parent widget, so this compares the two buttons within
        // their row: cancel sits to the left.
        EXPECT_LT(cancel->geometry().x(), open->geometry().x());
        QTest::mouseClick(openSettings ? open : cancel, Qt::LeftButton);
        EXPECT_EQ(runTask(std::move(answer)), openSettings);
    }
}

// A dialog whose context goes away can no longer be answered by the user, so the pending task has
// to finish with false instead of waiting forever.
TEST_F(PermissionDialogsTest, ContextDestroyedWhileTheDialogIsOpenAnswersFalse)
{
    auto* context = new QWidget(&screen);
    context->show();
    auto answer = dialogs.showExplanation(context, explanation);
    // There is no wait before this check: the dialog must exist, as a descendant of context, as
    // soon as the call returns. Deleting context therefore destroys it too.
    ASSERT_NE(context->findChild<QDialog*>(), nullptr);
    delete context;
    EXPECT_FALSE(runTask(std::move(answer)));

    // A context that is null from the start gives false as well, without anyone pressing a button.
    QPointer<QWidget> gone;
    EXPECT_FALSE(runTask(dialogs.showBlockedPrompt(gone, blocked)));
}

} // namespace
} // namespace dovrenta
