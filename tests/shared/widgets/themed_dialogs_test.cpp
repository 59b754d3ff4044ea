// The theme's dialogs and sheets as users answer them.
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
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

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
    enum class Close { second, escape, scrim, contextGone };
    for (const auto& [close, expected] : { std::pair { Close::second, std::optional<int>(2) },
             std::pair { Close::escape, std::optional<int>() },
             std::pair { Close::scrim, std::optional<int>() },
             std::pair { Close::contextGone, std::optional<int>() } }) {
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
        auto choosing = dialogs.sheet<int>(context, [&](SheetAnswer<int>) { return build(); });
        auto* sheet = window.findChild<ModalBottomSheet*>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QApplication::focusWidget()) << closeButton;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), u"first"_qs) << closeButton;
        sheet->close();
        EXPECT_EQ(test::runTask(std::move(choosing)), std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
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
