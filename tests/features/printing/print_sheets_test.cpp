/*
 * Runs the print sheets and the failed print prompt as a user would meet them, with fakes put in
 * through provider overrides. A test opens a sheet from a coroutine, which stays suspended while
 * the sheet is up, clicks tiles found by their accessible names, and then confirms or dismisses
 * the sheet so that the coroutine resumes with the result. The remaining tests cover the copy
 * button of the table sheet and the layout of both sheets in five languages at two widths.
 */
#include "core/localization/app_localization_providers.h"
#include "fake_print_backend.h"
#include "features/pos/presentation/table_qr_sheet.h"
#include "features/printing/presentation/print_preference_sheet.h"
#include "features/printing/presentation/qt_print_backend.h"
#include "layout_check.h"
#include "run_task.h"
#include "shared/theme/app_theme.h"
#include "support/fake_dialogs.h"
#include "support/themed_test.h"
#include "widget_snapshot.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const PrinterInfo barPrinter {
    .url = QStringLiteral("ipp://bar"), .name = QStringLiteral("Bar"), .isDefault = true
};
const PrinterInfo kitchen { .url = QStringLiteral("ipp://kitchen"),
    .name = QStringLiteral("Kitchen"),
    .model = QStringLiteral("Thermal TM-80") };

class PrintSheetsTest : public test::ThemedTest {
protected:
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    // Built after `dialogs`, which it hands out. The printer list is a fixed value here, so sheets
    // opened from this container need no print backend.
    ProviderContainer container { { dialogsProvider.overrideWithValue(dialogs),
        availablePrintersProvider.overrideWithValue(QList<PrinterInfo> { barPrinter, kitchen }) } };

    // The choice tile whose title is `title` in the open sheet.
    QAbstractButton* tile(const QString& title)
    {
        // Needs an open sheet. A title that is not found is recorded as a test failure and gives
        // nullptr.
        for (auto* button : dialogs->openSheet()->findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == title) {
                return button;
            }
        }
        ADD_FAILURE() << "no tile " << title.toStdString();
        return nullptr;
    }
    QPushButton* confirm()
    {
        return dialogs->openSheet()->findChild<QPushButton*>(QStringLiteral("printPreferenceConfirm"));
    }
};

TEST_F(PrintSheetsTest, TheSheetComposesAPreferenceOnlyOnceASizeIsChosen)
{
    // The outer optional stays empty until the coroutine has its answer; the inner one is what the
    // sheet gave, nullopt for a dismissal.
    std::optional<std::optional<PrintPreference>> result;
    // Named, so that the coroutine's captures outlive its first suspension.
    const auto open = [&]() -> QCoro::Task<> {
        auto sheet = showPrintPreferenceSheet(container, PrintArea::invoice, nullptr, true);
        result = co_await std::move(sheet);
    };
    // The coroutine runs at once up to its first suspension, so the sheet is already open when
    // this call returns.
    auto showing = open();
    ASSERT_NE(dialogs->openSheet(), nullptr);
    // No size is chosen yet, so there is nothing that could be saved.
    EXPECT_FALSE(confirm()->isEnabled());
    EXPECT_TRUE(tile(QStringLiteral("System print dialog"))->isChecked());
    EXPECT_TRUE(tile(QStringLiteral("Show print preview"))->isChecked()) << "on for the invoice";

    tile(QStringLiteral("80mm"))->click();
    tile(QStringLiteral("Kitchen"))->click();
    EXPECT_FALSE(tile(QStringLiteral("System print dialog"))->isChecked());
    // The fallback starts on, so this click turns it off.
    tile(QStringLiteral("Fallback to print dialog"))->click();
    ASSERT_TRUE(confirm()->isEnabled());
    EXPECT_EQ(confirm()->text(), QStringLiteral("Save"));
    // The click resumes the coroutine before it returns, so the result can be checked without a
    // wait.
    confirm()->click();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result,
        (PrintPreference { .area = PrintArea::invoice,
            .size = ReceiptPrintSize::mm80,
            .previewEnabled = true,
            .fallbackToDialog = false,
            .printerUrl = kitchen.url,
            .printerName = kitchen.name }));
}

TEST_F(PrintSheetsTest, ADismissedSheetGivesNothing)
{
    std::optional<std::optional<PrintPreference>> result;
    const auto open = [&]() -> QCoro::Task<> {
        // Starts with a size already saved, so the form could be submitted as it stands;
        // dismissing it must still give nothing.
        auto sheet = showPrintPreferenceSheet(container, PrintArea::bill, nullptr, false,
            PrintPreference { .area = PrintArea::bill, .size = ReceiptPrintSize::mm58 });
        result = co_await std::move(sheet);
    };
    auto showing = open();
    // The flag passed when opening picks the button's text: false gives `Continue`, while true in
    // the test above gave `Save`.
    EXPECT_EQ(confirm()->text(), QStringLiteral("Continue"));
    dialogs->dismissSheet();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
}

// A printer added while the application runs shows the next time the sheet opens.
TEST_F(PrintSheetsTest, ThePrinterListIsReadAgainWhenTheSheetOpens)
{
    const auto backend = std::make_shared<test::FakePrintBackend>();
    backend->printers = { barPrinter };
    // The printer list provider is not overridden here, so the list comes from the fake backend.
    ProviderContainer printing { { dialogsProvider.overrideWithValue(dialogs),
        printBackendProvider.overrideWithValue(std::shared_ptr<PrintBackend>(backend)) } };
    const auto openAndClose = [&]() -> QCoro::Task<> {
        auto sheet = showPrintPreferenceSheet(printing, PrintArea::bill, nullptr, false);
        co_await std::move(sheet);
    };
    // The kitchen printer is appended at the end of the first pass, so the first opening must lack
    // it and the second must show it. Both use the same container, so a list kept from the first
    // opening would fail the second pass.
    for (const bool kitchenAdded : { false, true }) {
        SCOPED_TRACE(kitchenAdded);
        auto showing = openAndClose();
        // The open sheet is tested first because tile() needs one. The bar printer's tile shows
        // that the list has arrived; before that, the kitchen's absence would mean nothing.
        ASSERT_TRUE(test::waitUntil([&] { return dialogs->openSheet() && tile(barPrinter.name); }));
        bool kitchenShown = false;
        // Searched by hand, as tile() would record a failure for the absence that the first pass
        // expects.
        for (auto* button : dialogs->openSheet()->findChildren<QAbstractButton*>()) {
            kitchenShown = kitchenShown || button->accessibleName() == kitchen.name;
        }
        EXPECT_EQ(kitchenShown, kitchenAdded);
        dialogs->dismissSheet();
        backend->printers.append(kitchen);
    }
}

// A direct print that fails without the fallback tells on which printer and
// why, and prints the same document there again when asked.
TEST_F(PrintSheetsTest, AFailedDirectPrintSaysWhereAndWhyAndCanBeTriedAgain)
{
    const auto backend = std::make_shared<test::FakePrintBackend>();
    backend->printers = { kitchen };
    backend->directFails = true;
    ProviderContainer printing { { dialogsProvider.overrideWithValue(dialogs),
        printBackendProvider.overrideWithValue(std::shared_ptr<PrintBackend>(backend)) } };
    ReceiptPrintService service = receiptPrintService(printing);
    // The first prompt is answered with a new try, the second by giving up. The backend keeps
    // failing throughout, so there are two prints and two prompts before the outcome is `failed`.
    dialogs->confirmAnswers = { true, false };
    const PrintPreference preference { .area = PrintArea::bill,
        .previewEnabled = false,
        .fallbackToDialog = false,
        .printerUrl = kitchen.url,
        .printerName = kitchen.name };
    EXPECT_EQ(test::runTask(service.printBill(
                  PosBill { .billNumber = QStringLiteral("B-1") }, preference, std::nullopt)),
        PrintOutcome::failed);
    const QString direct = u"direct " + kitchen.url + u" B-1";
    EXPECT_EQ(backend->calls, (QStringList { direct, direct }));
    const ConfirmationTexts asked { QStringLiteral("Could not print on Kitchen."),
        QStringLiteral("printer refused the job"), QStringLiteral("Close"), QStringLiteral("Try again") };
    EXPECT_EQ(dialogs->confirmations, (QList<ConfirmationTexts> { asked, asked }));
}

TEST_F(PrintSheetsTest, TheTableSheetCopiesItsLink)
{
    // The `x` at the end of the base address does not appear in the link, and the space in the id
    // is escaped: `t 4` becomes `t%204`.
    TableQrSheet sheet(container, DiningArea { .name = QStringLiteral("Terrace") },
        DiningTable { .id = QStringLiteral("t 4"), .name = QStringLiteral("T4") },
        TableLinkService(QStringLiteral("https://app.example.in/x")));
    EXPECT_EQ(sheet.link(), QStringLiteral("https://app.example.in/open/tables/t%204"));
    sheet.findChild<QPushButton*>(QStringLiteral("tableQrCopy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), sheet.link());
}

// Both sheets in every language, at the widths of a small and a large window.
TEST_F(PrintSheetsTest, TheSheetsFitInEveryLanguage)
{
    AppTheme(ThemeBrightness::light).apply(*qApp);
    for (const char* code : { "en", "ml", "hi", "ta", "bn" }) {
        ProviderContainer texts { { dialogsProvider.overrideWithValue(dialogs),
            availablePrintersProvider.overrideWithValue(QList<PrinterInfo> { barPrinter, kitchen }),
            activeTranslationsProvider.overrideWithValue(AppTranslations(QString::fromLatin1(code))) } };
        for (const int width : { 900, 1280 }) {
            // For example `print_sheets_ml_900`, so each of the ten pictures has its own name.
            const QString name
                = QStringLiteral("print_sheets_%1_%2").arg(QString::fromLatin1(code)).arg(width);
            SCOPED_TRACE(name.toStdString());
            QWidget window;
            auto* column = new QHBoxLayout(&window);
            // Adding the sheets to the layout makes `window` their parent, so they are deleted
            // with it at the end of each pass, before `texts` goes.
            column->addWidget(new PrintPreferenceSheet(texts, PrintArea::kitchenKot, true,
                PrintPreference { .area = PrintArea::kitchenKot,
                    .size = ReceiptPrintSize::a4,
                    .printerUrl = barPrinter.url },
                [](PrintPreference) {}));
            auto* table = new TableQrSheet(texts, DiningArea { .name = QStringLiteral("Terrace") },
                DiningTable { .id = QStringLiteral("t-4"), .name = QStringLiteral("T4") },
                TableLinkService(QStringLiteral("https://app.example.in")));
            // Caps the table sheet at 520 pixels, so the extra width of the larger window goes to
            // the preference sheet.
            table->setMaximumWidth(520);
            column->addWidget(table, 0, Qt::AlignTop);
            window.setFixedWidth(width);
            window.show();
            window.activateWindow();
            // The layout is checked only after the window is up and active, when its widgets have
            // their real sizes.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            // The width is fixed above, so this fits just the height to the content.
            window.adjustSize();
            EXPECT_EQ(test::layoutFaults(&window), QStringList());
            EXPECT_FALSE(test::saveWidgetPng(&window, name).isEmpty());
        }
    }
}

} // namespace
} // namespace dovrenta
