// Enter on the focused button once the theme is applied.
#include "shared/theme/app_theme.h"
#include "support/themed_test.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using EnterPressesButtonTest = test::ThemedTest;

// Sends one key to the target in a plain window and counts the button's clicks and the field's
// returnPressed. The theme comes first, because by default Qt presses a tool button or a
// non-default push button with Space, not Return.
TEST_F(EnterPressesButtonTest, EnterPressesTheFocusedEnabledButtonOutsideDialogsOnly)
{
    AppTheme::light().apply(*qApp);
    enum class Target { pushButton, defaultPushButton, toolButton, disabledButton, lineEdit };
    struct Case {
        const char* name;
        Target target;
        Qt::Key key;
        int clicks;
    };
    for (const Case& c : {
             Case { "push button, Return", Target::pushButton, Qt::Key_Return, 1 },
             Case { "push button, keypad Enter", Target::pushButton, Qt::Key_Enter, 1 },
             Case { "default push button", Target::defaultPushButton, Qt::Key_Return, 1 },
             Case { "tool button", Target::toolButton, Qt::Key_Return, 1 },
             Case { "disabled button", Target::disabledButton, Qt::Key_Return, 0 },
             Case { "line edit", Target::lineEdit, Qt::Key_Return, 0 },
         }) {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* field = new QLineEdit;
        QAbstractButton* button = nullptr;
        if (c.target == Target::toolButton) {
            button = new QToolButton;
        } else {
            auto* push = new QPushButton(QStringLiteral("Save"));
            // A default push button already clicks itself on Return in Qt, so its expected count
            // of 1 also rules out a second click added by the theme.
            push->setDefault(c.target == Target::defaultPushButton);
            button = push;
        }
        row->addWidget(field);
        row->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        QWidget* target = c.target == Target::lineEdit ? static_cast<QWidget*>(field) : button;
        target->setFocus();
        // Focus is given before disabling, because a disabled widget takes no focus. The key below
        // is sent to the button itself, wherever the focus has gone by then.
        button->setEnabled(c.target != Target::disabledButton);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QSignalSpy returned(field, &QLineEdit::returnPressed);

        // Qt reports the keypad's Enter as Key_Enter together with KeypadModifier, so that row
        // sends the pair a real keypad would.
        QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        EXPECT_EQ(clicked.count(), c.clicks) << c.name;
        EXPECT_EQ(returned.count(), c.target == Target::lineEdit ? 1 : 0) << c.name;
    }
}

TEST_F(EnterPressesButtonTest, InADialogEnterStillPressesTheDefaultButton)
{
    AppTheme::light().apply(*qApp);
    QDialog dialog;
    auto* row = new QHBoxLayout(&dialog);
    auto* other = new QPushButton(QStringLiteral("Cancel"));
    auto* confirm = new QPushButton(QStringLiteral("Confirm"));
    // Push buttons in a dialog start as auto-default, and a focused one takes over the default
    // role. Without this line Return would press Cancel.
    other->setAutoDefault(false);
    confirm->setDefault(true);
    row->addWidget(other);
    row->addWidget(confirm);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    other->setFocus();
    QSignalSpy otherClicked(other, &QPushButton::clicked);
    QSignalSpy confirmClicked(confirm, &QPushButton::clicked);

    // Cancel has the focus but must leave the key alone, so that it climbs to the dialog, which
    // clicks its default button.
    QTest::keyClick(other, Qt::Key_Return);

    EXPECT_EQ(otherClicked.count(), 0);
    EXPECT_EQ(confirmClicked.count(), 1);
}

} // namespace
} // namespace dovrenta
