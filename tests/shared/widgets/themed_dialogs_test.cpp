// The theme's dialogs and sheets as users answer them.
#include "layout_check.h"
#include "run_task.h"
#include "shared/widgets/modal_bottom_sheet.h"
#include "shared/widgets/themed_dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace dovrenta {
namespace {

class ThemedDialogsTest : public ::testing::Test {
protected:
    ThemedDialogsTest()
    {
        window.resize(1000, 700);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // The dialog of type D open over the window, once it shows.
    template <typename D> D* openDialog()
    {
        D* dialog = nullptr;
        test::waitUntil([&] {
            dialog = window.findChild<D*>();
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    QWidget window;
    QWidget* context = new QWidget(&window);
    ThemedDialogs dialogs;
};

TEST_F(ThemedDialogsTest, AConfirmationIsWindowModalAndOnlyItsConfirmButtonAnswersYes)
{
    enum class Answer { confirm, cancel, escape };
    for (const auto& [answer, expected] : { std::pair { Answer::confirm, true },
             std::pair { Answer::cancel, false }, std::pair { Answer::escape, false } }) {
        auto asking
            = dialogs.confirm(context, { u"Sign out?"_qs, u"Work waits."_qs, u"Cancel"_qs, u"Logout"_qs });
        auto* dialog = openDialog<QDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), QLatin1String(ThemedDialogs::confirmationName));
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        QStringList labels;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            labels.append(label->text());
        }
        EXPECT_EQ(labels, (QStringList { u"Sign out?"_qs, u"Work waits."_qs }));
        if (answer == Answer::confirm) {
            dialog->findChild<QPushButton*>(QLatin1String(ThemedDialogs::confirmName))->click();
        } else if (answer == Answer::cancel) {
            dialog->findChild<QPushButton*>(QLatin1String(ThemedDialogs::cancelName))->click();
        } else {
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
        EXPECT_EQ(test::runTask(std::move(asking)), expected);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window.findChild<QDialog*>()) << "the dialog goes once answered";
    }
}

TEST_F(ThemedDialogsTest, ASheetAnswersWithWhatItsContentChoseAndWithNoneWhenClosedOtherwise)
{
    const auto build = [](SheetAnswer<int> answer) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        for (const int value : { 1, 2 }) {
            auto* button = new QPushButton(QString::number(value));
            QObject::connect(button, &QPushButton::clicked, button, [answer, value] { answer(value); });
            row->addWidget(button);
        }
        return content;
    };
    enum class Close { second, escape, scrim, contextGone, openerGone };
    for (const auto& [close, expected] : { std::pair { Close::second, std::optional<int>(2) },
             std::pair { Close::escape, std::optional<int>() },
             std::pair { Close::scrim, std::optional<int>() },
             std::pair { Close::contextGone, std::optional<int>() },
             std::pair { Close::openerGone, std::optional<int>() } }) {
        auto* owner = new QWidget(&window);
        auto choosing = dialogs.sheet<int>(owner, build);
        auto* sheet = window.findChild<ModalBottomSheet*>();
        ASSERT_TRUE(sheet);
        const auto buttons = sheet->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(QApplication::focusWidget(), buttons[0]) << "the first control has the keyboard";
        switch (close) {
        case Close::second:
            buttons[1]->click();
            break;
        case Close::escape:
            QTest::keyClick(buttons[0], Qt::Key_Escape);
            break;
        case Close::scrim:
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
            break;
        case Close::contextGone:
            delete sheet;
            break;
        case Close::openerGone: // the page that opened it left
            delete owner;
            owner = nullptr;
            break;
        }
        EXPECT_EQ(test::runTask(std::move(choosing)), expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(window.findChild<ModalBottomSheet*>());
        delete owner;
    }
    // No context, no sheet.
    EXPECT_EQ(test::runTask(dialogs.sheet<int>(nullptr, build)), std::nullopt);
}

TEST_F(ThemedDialogsTest, ASheetGivesTheKeyboardToItsFirstFieldNotToItsHeadersCloseButton)
{
    // A header with a title and a close button above the fields and the
    // sheet's own command button, as the filter and form sheets are laid out.
    const auto withFields = [](QAbstractButton* close, QList<QWidget*> fields) {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* header = new QHBoxLayout;
        header->addWidget(new QLabel(u"Filter products"_qs), 1);
        header->addWidget(close);
        column->addLayout(header);
        for (QWidget* field : fields) {
            column->addWidget(field);
        }
        column->addWidget(new QPushButton(u"Apply"_qs));
        return content;
    };
    const auto field = [](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    for (const auto& [closeButton, build] :
        std::initializer_list<std::pair<const char*, std::function<QWidget*()>>> {
            { "push button", [&] { return withFields(new QPushButton, { field(new QLineEdit, "first") }); } },
            { "tool button",
                [&] {
                    return withFields(
                        new QToolButton, { field(new QComboBox, "first"), field(new QLineEdit, "second") });
                } },
        }) {
        const auto& buildContent = build;
        auto choosing = dialogs.sheet<int>(context, [&](SheetAnswer<int>) { return buildContent(); });
        auto* sheet = window.findChild<ModalBottomSheet*>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QApplication::focusWidget()) << closeButton;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), u"first"_qs) << closeButton;
        sheet->close();
        EXPECT_EQ(test::runTask(std::move(choosing)), std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A form as the payment sheets are made: a close button in the header, two
// amount fields (the first filled in), a submit button that answers with both
// texts, all in a scroll area.
QWidget* amountsForm(SheetAnswer<QStringList> answer)
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    auto* close = new QToolButton;
    close->setObjectName(u"sheetClose"_qs);
    column->addWidget(close);
    auto* store = new QLineEdit(u"1438"_qs);
    store->setObjectName(u"storeAmount"_qs);
    auto* personal = new QLineEdit;
    personal->setObjectName(u"personalAmount"_qs);
    auto* record = new QPushButton(u"Record payment"_qs);
    column->addWidget(store);
    column->addWidget(personal);
    column->addWidget(record);
    const auto submit = [store, personal, answer] { answer({ store->text(), personal->text() }); };
    QObject::connect(record, &QPushButton::clicked, record, submit);
    QObject::connect(personal, &QLineEdit::returnPressed, record, submit);
    QObject::connect(
        close, &QToolButton::clicked, close, [close] { ModalBottomSheet::dismissHolder(close); });
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    return scroll;
}

void typeInto(const QString& text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"(none)"_qs;
}

TEST_F(ThemedDialogsTest, TheKeyboardAloneFillsASheetFromItsFirstFieldAndTabStaysInsideIt)
{
    auto* behind = new QLineEdit(&window);
    behind->setObjectName(u"behind"_qs);
    behind->show();
    auto choosing = dialogs.sheet<QStringList>(context, amountsForm);
    ASSERT_EQ(focusName(), u"storeAmount"_qs) << "the first field, not the scroll area or the close button";
    EXPECT_EQ(static_cast<QLineEdit*>(QApplication::focusWidget())->selectedText(), u"1438"_qs);
    typeInto(u"1000"_qs);
    QStringList visited;
    for (int step = 0; step < 6; ++step) {
        press(Qt::Key_Tab);
        visited.append(focusName());
    }
    EXPECT_EQ(visited,
        (QStringList { u"personalAmount"_qs, u""_qs, u"sheetClose"_qs, u"storeAmount"_qs,
            u"personalAmount"_qs, u""_qs }))
        << "Tab goes round the sheet's controls and never behind it";
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Tab);
    ASSERT_EQ(focusName(), u"personalAmount"_qs);
    behind->setFocus(); // a click or a timer behind the sheet does not take the keyboard out
    EXPECT_EQ(focusName(), u"personalAmount"_qs);
    typeInto(u"438"_qs);
    press(Qt::Key_Return);
    EXPECT_EQ(test::runTask(std::move(choosing)), (QStringList { u"1000"_qs, u"438"_qs }));
}

// A sheet whose rows arrive after it opens (they replace a progress line, as
// loaded choices do) grows to them, inside the window, in windows of 900 by
// 600 and 1280 by 800 px: a few rows show whole at once, more than the window
// holds scroll, and each row shows whole once Tab reaches it.
TEST_F(ThemedDialogsTest, ASheetWhoseContentGrowsAfterItOpensStaysInsideTheWindow)
{
    for (const QSize size : { QSize(900, 600), QSize(1280, 800) }) {
        for (const int count : { 3, 16 }) {
            SCOPED_TRACE(std::to_string(size.width()) + " px, " + std::to_string(count) + " rows");
            window.resize(size);
            QVBoxLayout* rows = nullptr;
            auto choosing = dialogs.sheet<int>(context, [&rows](SheetAnswer<int>) {
                auto* content = new QWidget;
                auto* column = new QVBoxLayout(content);
                column->addWidget(new QLabel(u"Assign chef"_qs));
                rows = new QVBoxLayout;
                rows->addWidget(new QLabel(u"Loading"_qs));
                column->addLayout(rows);
                column->addStretch(1);
                return content;
            });
            auto* sheet = window.findChild<ModalBottomSheet*>();
            ASSERT_TRUE(sheet);
            test::settleLayouts();
            const int loadingHeight = sheet->panel()->height();
            QLayoutItem* loading = rows->takeAt(0);
            delete loading->widget();
            delete loading;
            QList<QPushButton*> buttons;
            for (int row = 1; row <= count; ++row) {
                buttons.append(new QPushButton(u"Chef "_qs + QString::number(row)));
                buttons.back()->setMinimumHeight(48);
                rows->addWidget(buttons.back());
            }
            test::settleLayouts();
            const QRect panel(sheet->panel()->mapTo(&window, QPoint(0, 0)), sheet->panel()->size());
            EXPECT_GT(panel.height(), loadingHeight);
            EXPECT_TRUE(window.rect().contains(panel));
            if (count == 3) {
                for (const QPushButton* button : std::as_const(buttons)) {
                    EXPECT_TRUE(test::showsWhole(button)) << button->text().toStdString();
                }
            }
            EXPECT_EQ(test::showsWhole(buttons.back()), count == 3) << "the last row shows before scrolling";
            for (QPushButton* button : std::as_const(buttons)) {
                for (int tab = 0; tab <= count && QApplication::focusWidget() != button; ++tab) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
                ASSERT_EQ(QApplication::focusWidget(), button) << "Tab reaches every row";
                EXPECT_TRUE(test::showsWhole(button)) << button->text().toStdString();
            }
            sheet->close();
            EXPECT_EQ(test::runTask(std::move(choosing)), std::nullopt);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(ThemedDialogsTest, TheWindowsShortcutsBehindAnOpenSheetOrDialogDoNothing)
{
    // The POS's Send KOT and Pay shortcuts, on controls behind.
    std::map<int, int> fired;
    auto* behind = new QPushButton(u"Send KOT"_qs, &window);
    behind->show();
    const QKeyCombination keys[] { Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_P };
    for (const QKeyCombination key : keys) {
        QObject::connect(new QShortcut(QKeySequence(key), behind), &QShortcut::activated, behind,
            [&fired, key] { ++fired[key.toCombined()]; });
    }
    const auto pressAll = [&keys](QWidget* at) {
        for (const QKeyCombination key : keys) {
            QTest::keyClick(at, key.key(), key.keyboardModifiers());
        }
    };
    int inside = 0;
    auto choosing = dialogs.sheet<QStringList>(context, [&inside](SheetAnswer<QStringList> answer) {
        QWidget* content = amountsForm(std::move(answer));
        QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), content), &QShortcut::activated,
            content, [&inside] { ++inside; });
        return content;
    });
    pressAll(QApplication::focusWidget());
    EXPECT_TRUE(fired.empty()) << "the screen behind the sheet did nothing";
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(inside, 1) << "the sheet's own shortcuts work";
    // A sheet that stepped aside for a page over it leaves that page's shortcuts alone.
    window.findChild<ModalBottomSheet*>()->hide();
    behind->setFocus();
    pressAll(behind);
    EXPECT_EQ(fired.size(), 2u) << "the shortcuts of what shows work";
    fired.clear();
    window.findChild<ModalBottomSheet*>()->show();
    window.findChild<ModalBottomSheet*>()->close();
    test::runTask(std::move(choosing));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A dialog is a window of its own over the screen, which the window
    // system makes the active one (the offscreen platform is told so).
    auto asking = dialogs.confirm(context, { u"Discard bill?"_qs, u"B-12"_qs, u"Cancel"_qs, u"Discard"_qs });
    auto* dialog = openDialog<QDialog>();
    ASSERT_TRUE(dialog);
    QApplication::setActiveWindow(dialog);
    pressAll(dialog);
    EXPECT_TRUE(fired.empty()) << "the screen behind the dialog did nothing";
    dialog->reject();
    EXPECT_FALSE(test::runTask(std::move(asking)));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QApplication::setActiveWindow(&window);
    behind->setFocus();
    pressAll(behind);
    EXPECT_EQ(fired.size(), 2u) << "and once they are closed the shortcuts are back";
}

TEST_F(ThemedDialogsTest, AClosedSheetGivesTheKeyboardBackToItsOpenerOrToTheOpenersReplacement)
{
    for (const bool replaced : { false, true }) {
        auto* opener = new QPushButton(u"Table 4"_qs, &window);
        opener->setObjectName(u"tableCard"_qs);
        opener->show();
        opener->setFocus();
        auto choosing = dialogs.sheet<QStringList>(context, amountsForm);
        ASSERT_EQ(focusName(), u"storeAmount"_qs);
        QPointer<QPushButton> expected = opener;
        if (replaced) {
            // The cards were drawn again while the sheet was open: of the alike
            // controls the one in the opener's place takes the keyboard.
            const QPoint place = opener->pos();
            delete opener;
            for (const QPoint at : { place + QPoint(0, 120), place, place + QPoint(300, 0) }) {
                auto* card = new QPushButton(u"Table 4"_qs, &window);
                card->setObjectName(u"tableCard"_qs);
                card->move(at);
                card->show();
                if (at == place) {
                    expected = card;
                }
            }
        }
        press(Qt::Key_Escape);
        EXPECT_EQ(test::runTask(std::move(choosing)), std::nullopt);
        EXPECT_EQ(QApplication::focusWidget(), expected.data()) << "replaced: " << replaced;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qDeleteAll(window.findChildren<QPushButton*>(u"tableCard"_qs));
    }
}

TEST_F(ThemedDialogsTest, DismissingASheetWithTypedInputAsksFirst)
{
    enum class Way { escape, closeButton, scrim };
    for (const Way way : { Way::escape, Way::closeButton, Way::scrim }) {
        QApplication::setActiveWindow(&window);
        auto choosing = dialogs.sheet<QStringList>(context, amountsForm);
        auto* sheet = window.findChild<ModalBottomSheet*>();
        ASSERT_TRUE(sheet);
        QTest::keyClicks(sheet->findChild<QLineEdit*>(u"storeAmount"_qs), u"900"_qs);
        for (const bool discard : { false, true }) {
            switch (way) {
            case Way::escape:
                QTest::keyClick(sheet->findChild<QLineEdit*>(u"storeAmount"_qs), Qt::Key_Escape);
                break;
            case Way::closeButton:
                sheet->findChild<QToolButton*>(u"sheetClose"_qs)->click();
                break;
            case Way::scrim:
                QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
                break;
            }
            auto* question = openDialog<QDialog>();
            ASSERT_TRUE(question);
            EXPECT_EQ(question->objectName(), QLatin1String(ThemedDialogs::discardName));
            question
                ->findChild<QPushButton*>(
                    QLatin1String(discard ? ThemedDialogs::discardConfirmName : ThemedDialogs::keepName))
                ->click();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(window.findChild<ModalBottomSheet*>() != nullptr, !discard) << int(way);
        }
        EXPECT_EQ(test::runTask(std::move(choosing)), std::nullopt);
    }
    // Nothing typed: closed at once.
    QApplication::setActiveWindow(&window);
    auto choosing = dialogs.sheet<QStringList>(context, amountsForm);
    QTest::keyClick(window.findChild<QLineEdit*>(u"storeAmount"_qs), Qt::Key_Escape);
    EXPECT_EQ(test::runTask(std::move(choosing)), std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.findChild<QDialog*>());
}

TEST_F(ThemedDialogsTest, TheFilePickerAnswersWithTheChosenFileAndThePrintDialogWithTheChoice)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"menu.csv"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    for (const bool accept : { true, false }) {
        auto picking
            = dialogs.pickFile(context, { u"Import menu"_qs, { u"Tables (*.csv)"_qs }, folder.path() });
        auto* dialog = openDialog<QFileDialog>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), u"Import menu");
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        if (accept) {
            dialog->selectFile(path);
            QTest::keyClick(dialog, Qt::Key_Return);
        } else {
            dialog->reject();
        }
        EXPECT_EQ(test::runTask(std::move(picking)), accept ? std::optional<QString>(path) : std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    auto printer = std::make_shared<QPrinter>();
    auto printing = dialogs.print(context, printer);
    auto* dialog = openDialog<QPrintDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->reject();
    EXPECT_FALSE(test::runTask(std::move(printing)));
}

} // namespace
} // namespace dovrenta
