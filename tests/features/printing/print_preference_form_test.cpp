/*
 * Exercises the print preference form on its own, without widgets. A form is opened for one area
 * with an optional saved preference, altered through its choose and pick calls, and read back
 * through submit(), which gives nullopt until a size is known. A picked printer and the system
 * dialog exclude each other, so choosing one undoes the other.
 */
#include "features/printing/application/print_preference_form.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

const PrinterInfo bar { .url = QStringLiteral("ipp://bar"), .name = QStringLiteral("Bar") };

TEST(PrintPreferenceFormTest, WithoutAStartNothingIsSizedAndTheDialogIsChosen)
{
    for (const PrintArea area : allPrintAreas) {
        PrintPreferenceForm form(area, std::nullopt);
        EXPECT_FALSE(form.canSubmit());
        EXPECT_EQ(form.submit(), std::nullopt);
        EXPECT_TRUE(form.systemDialogChosen());
        // With nothing saved, the preview starts on for the invoice and off for the other areas.
        EXPECT_EQ(form.preview(), area == PrintArea::invoice);
        EXPECT_TRUE(form.fallback());
        form.chooseSize(ReceiptPrintSize::mm58);
        EXPECT_EQ(form.submit(),
            (PrintPreference {
                .area = area, .size = ReceiptPrintSize::mm58, .previewEnabled = form.preview() }));
    }
}

TEST(PrintPreferenceFormTest, ASavedPrinterMissingFromTheListIsKeptUntilTheDialogIsChosen)
{
    const PrintPreference saved { .area = PrintArea::bill,
        .size = ReceiptPrintSize::mm80,
        .fallbackToDialog = false,
        .printerUrl = QStringLiteral("ipp://gone"),
        .printerName = QStringLiteral("Gone") };
    // Opened for the kitchen ticket with another area's preference: the sheet's area wins.
    PrintPreferenceForm form(PrintArea::kitchenKot, saved);
    EXPECT_FALSE(form.systemDialogChosen());
    EXPECT_FALSE(form.isSelected(bar));
    const PrintPreference kept = *form.submit();
    EXPECT_EQ(kept.area, PrintArea::kitchenKot);
    EXPECT_EQ(kept.printerUrl, saved.printerUrl);
    EXPECT_EQ(kept.printerName, saved.printerName);
    // The saved preference left the preview unset; for the kitchen ticket the form submits a
    // definite false, not nullopt.
    EXPECT_EQ(kept.previewEnabled, false);
    EXPECT_FALSE(kept.fallbackToDialog);

    form.pickPrinter(bar);
    EXPECT_TRUE(form.isSelected(bar));
    EXPECT_EQ(form.submit()->printerName, QStringLiteral("Bar"));
    // Going back to the dialog drops the URL and the name together, so no stale name is left
    // behind.
    form.chooseSystemDialog();
    EXPECT_FALSE(form.submit()->hasPrinter());
    EXPECT_EQ(form.submit()->printerName, std::nullopt);
}

} // namespace
} // namespace dovrenta
