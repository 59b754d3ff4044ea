// The wheel over a drop-down or number field once the theme is applied.
#include "shared/theme/app_theme.h"
#include "support/themed_test.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <qtestspontaneevent.h>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using WheelNeedsFocusTest = test::ThemedTest;

// One notch down over the middle of `field`, delivered as the window system
// delivers it: to the widget under the pointer, passed on to its parents.
void wheelDownOver(QWidget* field)
{
    const QPoint middle = field->rect().center();
    // A spin box has an inner line edit at its middle, and that child is what a real pointer would
    // hit. Where there is no child at that point, the field itself receives the event.
    QWidget* under = field->childAt(middle) ? field->childAt(middle) : field;
    const QPointF at = under->mapFrom(field, middle);
    // Angle deltas count eighths of a degree, so -120 is 15 degrees, one notch of a common wheel,
    // turned down.
    QWheelEvent wheel(at, under->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // Qt moves the focus by a widget's wheel policy for spontaneous events, those from the window
    // system. Without this mark the focus check in the test could not catch a field that takes the
    // keyboard.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel);
}

TEST_F(WheelNeedsFocusTest, TheWheelStepsOnlyAFocusedDropDownOrNumberFieldElseThePageScrolls)
{
    AppTheme::light().apply(*qApp);
    enum class Field { dropDown, numberField };
    struct Case {
        const char* name;
        Field field;
        bool focused;
    };
    for (const Case& c : {
             Case { "drop-down without the keyboard", Field::dropDown, false },
             Case { "drop-down with the keyboard", Field::dropDown, true },
             Case { "number field without the keyboard", Field::numberField, false },
             Case { "number field with the keyboard", Field::numberField, true },
         }) {
        SCOPED_TRACE(c.name);
        QScrollArea page;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* notes = new QLineEdit;
        auto* status = new QComboBox;
        status->addItems(
            { QStringLiteral("New Order"), QStringLiteral("Preparing"), QStringLiteral("Prepared") });
        auto* count = new QSpinBox;
        // Starting at 5 leaves room below, so a step down is not swallowed by the minimum of 0.
        count->setValue(5);
        column->addWidget(notes);
        column->addWidget(status);
        column->addWidget(count);
        // Makes the content far taller than the 300 pixel page, so the scroll bar has a range to
        // move in.
        column->addSpacing(2000);
        page.setWidgetResizable(true);
        page.setWidget(content);
        page.resize(400, 300);
        page.show();
        QApplication::setActiveWindow(&page);
        // Focus takes effect in the active window, and QApplication::focusWidget() is compared
        // below.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        QWidget* field = c.field == Field::dropDown ? static_cast<QWidget*>(status) : count;
        (c.focused ? field : notes)->setFocus();
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so a focused
        // drop-down has to step the way a user steps it.
        QSignalSpy activated(status, &QComboBox::activated);

        wheelDownOver(field);

        // One flag decides every expectation: a focused field steps and the page stays put, an
        // unfocused one keeps its value and the page scrolls.
        const bool stepped = c.focused;
        EXPECT_EQ(status->currentIndex(), stepped && c.field == Field::dropDown ? 1 : 0);
        EXPECT_EQ(activated.count(), stepped && c.field == Field::dropDown ? 1 : 0);
        EXPECT_EQ(count->value() != 5, stepped && c.field == Field::numberField);
        EXPECT_EQ(QApplication::focusWidget() == notes, !c.focused) << "the wheel hands over no keyboard";
        EXPECT_EQ(page.verticalScrollBar()->value() > 0, !stepped) << "the page scrolls instead";
    }
}

} // namespace
} // namespace dovrenta
