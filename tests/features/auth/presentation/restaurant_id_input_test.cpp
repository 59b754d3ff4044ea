/*
 * Drives the eight-box restaurant ID input as a user would, with real key presses and clipboard
 * pastes sent to single boxes. After each step the tests compare what the boxes show, the bound
 * text and the focused box, which can differ: the bound text skips empty boxes and may keep the
 * owner's own spelling. The fixture shows and activates the widget first, because the focus checks
 * need an active window.
 */
#include "features/auth/presentation/restaurant_id_input.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

// The boxes as one text, "_" for an empty box.
QString boxesOf(const RestaurantIdInput& input)
{
    QString shown;
    for (int index = 0; index < RestaurantIdInput::length; ++index) {
        const QString text = input.box(index)->text();
        shown += text.isEmpty() ? QStringLiteral("_") : text;
    }
    return shown;
}

// Gives the index of the box with the keyboard focus, or -1 when none has it, so a lost focus
// fails the comparison with an expected index.
int focusedBox(const RestaurantIdInput& input)
{
    for (int index = 0; index < RestaurantIdInput::length; ++index) {
        if (input.box(index)->hasFocus()) {
            return index;
        }
    }
    return -1;
}

class RestaurantIdInputTest : public testing::Test {
protected:
    // hasFocus() is true only in the active window, so the widget is shown and activated before a
    // test body runs. Without the wait the focus checks would depend on the window system's
    // timing.
    RestaurantIdInputTest()
    {
        input.resize(420, 120);
        input.show();
        QApplication::setActiveWindow(&input);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&input));
    }

    // Types each character of `boxes` ("_" leaves the box empty) into its own box.
    void fill(const QString& boxes)
    {
        for (int index = 0; index < boxes.size(); ++index) {
            if (boxes.at(index) != u'_') {
                // Focus is set for each character because typing moves it on by itself; the gaps
                // in a text such as "AB_D" would otherwise be lost.
                input.box(index)->setFocus();
                QTest::keyClick(input.box(index), boxes.at(index).toLatin1());
            }
        }
    }

    void paste(int index, const QString& text)
    {
        // Goes through the application's clipboard and Ctrl+V, so the box's own paste handling
        // runs. The text stays on the clipboard afterwards.
        QApplication::clipboard()->setText(text);
        input.box(index)->setFocus();
        QTest::keyClick(input.box(index), Qt::Key_V, Qt::ControlModifier);
    }

    RestaurantIdInput input;
};

// The rows give the paste rules. Fewer than eight usable characters start at the target box: "x9"
// into box 2 fills boxes 2 and 3 and focuses 4. Eight or more fill from the first box wherever
// they land: the long paste into box 3 replaces the Q in box 0 and drops J and K. Five characters
// into box 6 keep two, and the focus stops at 7.
TEST_F(RestaurantIdInputTest, EditsSpreadOverTheBoxesAndMoveTheFocus)
{
    enum class Action { paste, type, backspace };
    const struct {
        const char* name;
        const char* before; // the boxes before, "_" for empty
        int box; // the box that gets the input, its caret after its character
        Action action;
        const char* input;
        const char* after;
        const char* text; // the bound text afterwards
        int focus;
    } cases[] = {
        { "a whole ID into the third box", "________", 2, Action::paste, "abcd-12xy", "ABCD12XY", "ABCD12XY",
            7 },
        { "two characters into the third box", "________", 2, Action::paste, "x9", "__X9____", "X9", 4 },
        { "the overflow of the seventh box is dropped", "________", 6, Action::paste, "abcde", "______AB",
            "AB", 7 },
        { "more than eight keep the first eight", "Q_______", 3, Action::paste, "ab-cd-ef-gh-jk", "ABCDEFGH",
            "ABCDEFGH", 7 },
        { "only letters and digits, upper-cased", "________", 0, Action::paste, "a b.\u00e9-1", "AB1_____",
            "AB1", 3 },
        { "a second character goes to the next box", "A_______", 0, Action::type, "b", "AB______", "AB", 2 },
        { "the eighth box keeps its character", "ABCDEFGH", 7, Action::type, "z", "ABCDEFGH", "ABCDEFGH", 7 },
        { "deleting a character focuses the box before", "ABCDE___", 4, Action::backspace, "", "ABCD____",
            "ABCD", 3 },
        { "Backspace in an empty box clears the one before", "ABCD____", 4, Action::backspace, "", "ABC_____",
            "ABC", 3 },
        { "Backspace in the empty first box does nothing", "________", 0, Action::backspace, "", "________",
            "", 0 },
        { "a gap shortens the bound text", "AB______", 3, Action::type, "d", "AB_D____", "ABD", 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one widget, so the boxes are emptied before each row's start state is
        // typed in.
        input.setText(QString());
        fill(QString::fromLatin1(c.before));
        QLineEdit* target = input.box(c.box);
        // fill() leaves the focus near the last typed box, so the target takes it back. The caret
        // goes to the end without selecting, or the key would replace the character instead of
        // adding to it.
        target->setFocus();
        target->end(false);
        switch (c.action) {
        case Action::paste:
            paste(c.box, QString::fromUtf8(c.input));
            break;
        case Action::type:
            QTest::keyClicks(target, QString::fromLatin1(c.input));
            break;
        case Action::backspace:
            QTest::keyClick(target, Qt::Key_Backspace);
            break;
        }
        EXPECT_EQ(boxesOf(input), QString::fromLatin1(c.after));
        EXPECT_EQ(input.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(focusedBox(input), c.focus);
    }
}

TEST_F(RestaurantIdInputTest, TheOwnersTextIsShownCleanedAndKeptAsItIs)
{
    QSignalSpy edits(&input, &RestaurantIdInput::textEdited);
    input.setText(QStringLiteral("ab12"));
    EXPECT_EQ(boxesOf(input), u"AB12____");
    // Only the boxes show the cleaned form; text() gives back the owner's lower-case string until
    // an edit is made.
    EXPECT_EQ(input.text(), u"ab12");
    EXPECT_EQ(edits.count(), 0) << "the owner's own text is not reported back";

    input.setText(QString());
    EXPECT_EQ(boxesOf(input), u"________");

    // The next edit writes the boxes back.
    input.setText(QStringLiteral("ab-12"));
    // "ab-12" takes up four boxes, so box 4 is the first empty one. After the key the text comes
    // from the boxes, upper-cased and without the hyphen.
    input.box(4)->setFocus();
    QTest::keyClick(input.box(4), 'z');
    EXPECT_EQ(input.text(), u"AB12Z");
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.takeFirst().at(0).toString(), u"AB12Z");
}

TEST_F(RestaurantIdInputTest, DisabledBoxesTakeNoInputAndKeepTheirMessage)
{
    fill(QStringLiteral("ABCD"));
    input.setInputEnabled(false);
    input.setErrorText(QStringLiteral("Restaurant ID is invalid or unavailable. Check it and try again."));

    input.box(4)->setFocus();
    QTest::keyClick(input.box(4), 'e');
    QTest::keyClick(input.box(4), Qt::Key_Backspace);
    // Eight characters would replace the whole ID if the paste were accepted, so unchanged boxes
    // show that it was refused.
    paste(2, QStringLiteral("zzzzzzzz"));
    EXPECT_EQ(boxesOf(input), u"ABCD____");
    EXPECT_EQ(input.text(), u"ABCD");

    // The labels are collected once, so both the error and the later hint must appear in labels
    // that exist by now.
    const auto labels = input.findChildren<QLabel*>();
    const auto shows = [&](const QString& text) {
        return std::any_of(
            labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; });
    };
    EXPECT_TRUE(shows(QStringLiteral("Restaurant ID is invalid or unavailable. Check it and try again.")));
    // No error text brings the hint back.
    input.setErrorText(std::nullopt);
    EXPECT_TRUE(shows(QStringLiteral("Eight letters or digits provided by your restaurant.")));
}

TEST_F(RestaurantIdInputTest, BoxesCarryTheirKeysAndNamesAndEnterSubmits)
{
    for (int index = 0; index < RestaurantIdInput::length; ++index) {
        const auto* frame = input.findChild<QWidget*>(QStringLiteral("restaurant-id-box-%1").arg(index));
        // Stops here on a missing frame, since the next line dereferences it.
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->findChild<QLineEdit*>(), input.box(index));
        EXPECT_EQ(input.box(index)->objectName(), QStringLiteral("restaurant-id-%1").arg(index));
        EXPECT_EQ(input.box(index)->accessibleName(),
            QStringLiteral("Restaurant ID character %1 of 8").arg(index + 1));
        EXPECT_NEAR(input.box(index)->height(), input.box(index)->width(), 3) << "square boxes";
    }
    QSignalSpy submits(&input, &RestaurantIdInput::submitted);
    // No box has been filled, so Enter submits even an empty ID, and once per key press.
    QTest::keyClick(input.box(5), Qt::Key_Return);
    EXPECT_EQ(submits.count(), 1);
}

} // namespace
} // namespace dovrenta
