/*
 * Checks how the receipt print service chooses between the system dialog, a direct print and no
 * print, using a fake backend that records its calls as text such as `dialog B-7`. A test sets the
 * fake's printers and failure flags, prints through the service, and compares the recorded calls
 * and the outcome with what it expects. The fixture and the service share the fake, so a changed
 * flag counts from the next print. Trouble comes back through callbacks, for an unavailable
 * printer, a failed direct print or a bill with unusable amounts. The last test covers the list of
 * printers offered for choice.
 */
#include "fake_print_backend.h"
#include "features/printing/application/receipt_print_service.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <limits>

namespace dovrenta {
namespace {

const QString front = QStringLiteral("ipp://localhost/printers/front");

// The defaults describe a printer that is available but is not the default one.
PrinterInfo printer(const QString& url, const QString& name, bool available = true, bool isDefault = false)
{
    return { .url = url, .name = name, .isDefault = isDefault, .isAvailable = available };
}

class ReceiptPrintServiceTest : public testing::Test {
protected:
    std::shared_ptr<test::FakePrintBackend> backend = std::make_shared<test::FakePrintBackend>();
    int unavailableReports = 0;
    // "<printer>: <reason>" of each failed print offered again, and the answers to give.
    QStringList retriesAsked;
    // Used up from the front, one answer for each question.
    QList<bool> retryAnswers;
    // The callbacks capture `this` and use the members above, so the service is declared after
    // them.
    ReceiptPrintService service { backend,
        { .printerUnavailable = [this] { ++unavailableReports; },
            .retryFailedPrint = [this](QString printer, QString reason) -> QCoro::Task<bool> {
                retriesAsked.append(printer + u": " + reason);
                // The empty check comes first because takeFirst() needs an element. A question
                // that no test prepared for is therefore answered with no, which ends the print.
                const bool again = !retryAnswers.isEmpty() && retryAnswers.takeFirst();
                // The printer works again for the second try.
                backend->directFails = false;
                co_return again;
            } } };

    PrintOutcome printBill(const PrintPreference& preference, const QString& number = QStringLiteral("B-7"))
    {
        return test::runTask(service.printBill(PosBill { .billNumber = number }, preference, std::nullopt));
    }
};

TEST_F(ReceiptPrintServiceTest, RoutesEachPreferenceToTheDialogThePrinterOrNothing)
{
    struct Case {
        const char* what;
        PrintPreference preference;
        QList<PrinterInfo> printers;
        bool canList;
        QString call; // empty: nothing printed
        PrintOutcome outcome;
    };
    const auto pref
        = [](PrintArea area, std::optional<bool> preview, bool fallback, std::optional<QString> url) {
              return PrintPreference { .area = area,
                  .size = ReceiptPrintSize::mm80,
                  .previewEnabled = preview,
                  .fallbackToDialog = fallback,
                  .printerUrl = std::move(url) };
          };
    const QString dialog = QStringLiteral("dialog B-7");
    const QString direct = u"direct " + front + u" B-7";
    // A preview goes to the dialog even when the printer is ready and the fallback is off. So does
    // a preference with no printer: the fallback setting matters only for a saved printer that
    // cannot be used. An unavailable printer, one gone from the list and a list that cannot be
    // read are treated alike, with the dialog if the fallback is on, and otherwise no print and
    // `printerUnavailable`.
    const Case cases[] = {
        { "preview on", pref(PrintArea::bill, true, false, front), { printer(front, "Front") }, true, dialog,
            PrintOutcome::printed },
        { "invoice without a preview setting", pref(PrintArea::invoice, std::nullopt, false, front),
            { printer(front, "Front") }, true, dialog, PrintOutcome::printed },
        { "bill without a preview setting, printer found", pref(PrintArea::bill, std::nullopt, false, front),
            { printer(front, "Front") }, true, direct, PrintOutcome::printed },
        { "no printer saved, fallback off", pref(PrintArea::bill, false, false, std::nullopt), {}, true,
            dialog, PrintOutcome::printed },
        { "printer unavailable, fallback on", pref(PrintArea::bill, false, true, front),
            { printer(front, "Front", false) }, true, dialog, PrintOutcome::printed },
        { "printer unavailable, fallback off", pref(PrintArea::bill, false, false, front),
            { printer(front, "Front", false) }, true, QString(), PrintOutcome::printerUnavailable },
        { "printer gone, fallback off", pref(PrintArea::bill, false, false, front),
            { printer(QStringLiteral("ipp://other"), "Other") }, true, QString(),
            PrintOutcome::printerUnavailable },
        { "cannot list, fallback on", pref(PrintArea::bill, false, true, front), {}, false, dialog,
            PrintOutcome::printed },
        { "cannot list, fallback off", pref(PrintArea::bill, false, false, front), {}, false, QString(),
            PrintOutcome::printerUnavailable },
    };
    for (const Case& c : cases) {
        // The rows share one fixture, so whatever the last row left behind is reset first.
        backend->calls.clear();
        backend->printers = c.printers;
        backend->canList = c.canList;
        unavailableReports = 0;
        EXPECT_EQ(printBill(c.preference), c.outcome) << c.what;
        // An empty `call` must become an empty list, not a list holding one empty string.
        EXPECT_EQ(backend->calls, c.call.isEmpty() ? QStringList() : QStringList { c.call }) << c.what;
        // The report comes once when nothing could be printed, and not at all when the dialog
        // stood in for the printer.
        EXPECT_EQ(unavailableReports, c.outcome == PrintOutcome::printerUnavailable ? 1 : 0) << c.what;
    }
}

TEST_F(ReceiptPrintServiceTest, AFailingDirectPrintFallsBackOrIsOfferedAgainOnThatPrinter)
{
    backend->printers = { printer(front, "Front") };
    backend->directFails = true;
    // `fallbackToDialog` is left at its default, which is on. The saved name differs from the
    // `Front` that the backend lists, so the prompt checked below shows which of the two is used.
    PrintPreference preference { .area = PrintArea::bill,
        .previewEnabled = false,
        .printerUrl = front,
        .printerName = QStringLiteral("Front desk") };
    // The direct print fails and the dialog takes over, so the outcome is `printed`, with both
    // calls recorded and no question asked.
    EXPECT_EQ(printBill(preference), PrintOutcome::printed);
    EXPECT_EQ(backend->calls, (QStringList { u"direct " + front + u" B-7", QStringLiteral("dialog B-7") }));
    EXPECT_TRUE(retriesAsked.isEmpty());

    // Without the fallback the user is told why, and the same document goes to the printer again.
    preference.fallbackToDialog = false;
    const QString direct = u"direct " + front + u" B-7";
    const struct {
        const char* what;
        bool tryAgain;
        PrintOutcome outcome;
        QStringList calls;
    } cases[] = {
        { "tried again", true, PrintOutcome::printed, { direct, direct } },
        { "given up", false, PrintOutcome::failed, { direct } },
    };
    for (const auto& c : cases) {
        backend->calls.clear();
        // The retry callback switches the failure off, so it has to be set again for each row.
        // Without this the second row would print at the first try and never ask.
        backend->directFails = true;
        retriesAsked.clear();
        retryAnswers = { c.tryAgain };
        EXPECT_EQ(printBill(preference), c.outcome) << c.what;
        EXPECT_EQ(backend->calls, c.calls) << c.what;
        // Both rows ask exactly once: in the first the second print succeeds, in the second no
        // further print follows. The prompt names the printer as it was saved.
        EXPECT_EQ(retriesAsked, QStringList { QStringLiteral("Front desk: printer refused the job") })
            << c.what;
    }
    EXPECT_FALSE(backend->lastPdf.isEmpty());
}

TEST_F(ReceiptPrintServiceTest, KitchenTicketsReportWhetherTheyPrinted)
{
    // The preview is unset, which for a kitchen ticket means off, so the print goes straight to
    // the printer.
    const PrintPreference direct { .area = PrintArea::kitchenKot,
        .size = ReceiptPrintSize::mm58,
        .fallbackToDialog = false,
        .printerUrl = front };
    backend->printers = { printer(front, "Front") };
    EXPECT_TRUE(test::runTask(service.printKot(direct, KotTicket { .kotNumber = QStringLiteral("K-1") })));
    EXPECT_EQ(backend->calls.last(), u"direct " + front + u" K-1");

    // With no printer to match and the fallback off, there is nowhere to print and the result is
    // false.
    backend->printers.clear();
    EXPECT_FALSE(test::runTask(service.printKot(direct, KotTicket {})));

    // This preference has no printer, so the dialog opens, as its recorded call shows. It reports
    // that nothing was printed, and that makes the result false.
    backend->dialogPrints = false;
    EXPECT_FALSE(
        test::runTask(service.printKot(PrintPreference { .area = PrintArea::kitchenKot }, KotTicket {})));
    // A ticket without a number goes by the name `kot`.
    EXPECT_EQ(backend->calls.last(), QStringLiteral("dialog kot"));
}

TEST_F(ReceiptPrintServiceTest, ABillWithoutANumberPrintsAsReceiptOnItsPaper)
{
    // An invoice previews by default, so this goes to the dialog. The empty number makes the
    // document's name `receipt`, and the A4 size has to reach the page layout.
    printBill(PrintPreference { .area = PrintArea::invoice, .size = ReceiptPrintSize::a4 }, QString());
    EXPECT_EQ(backend->calls, QStringList { QStringLiteral("dialog receipt") });
    EXPECT_EQ(backend->lastLayout.pageSize().id(), QPageSize::A4);
    EXPECT_TRUE(backend->lastPdf.startsWith("%PDF"));
}

// A bill whose totals did not come, or any amount of which could not be
// read, is not printed (never as Rs 0.00), and the user is told why.
TEST_F(ReceiptPrintServiceTest, ABillWithAnAmountThatCouldNotBeReadIsNotPrintedAndSaysWhy)
{
    std::size_t unknownReports = 0;
    // A separate service, because the fixture's has no `billAmountsUnknown` callback. Both use the
    // same backend, so `backend->calls` also shows what this one prints.
    ReceiptPrintService telling { backend,
        { .billAmountsUnknown = [&unknownReports] { ++unknownReports; } } };
    // NaN stands for an amount that could not be read. It is unequal even to itself, so a
    // comparison with == does not find it.
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    // The amounts agree: subtotal 190 plus tax 10 makes the total of 200, the one payment is the
    // 150 paid, and 50 is left. Each row below starts from this bill, so a refusal comes from that
    // row's change alone.
    const PosBill known { .billNumber = QStringLiteral("B-7"),
        .grandTotal = 200,
        .paidTotal = 150,
        .balanceDue = 50,
        .subtotal = 190,
        .taxTotal = 10,
        .payments = { PosBillPayment { .amount = 150 } },
        .items = { PosCartItem { .name = QStringLiteral("Thali"), .unitPrice = 190, .quantity = 1 } } };
    // Works on a copy, so `known` stays intact for the next row and for the print at the end.
    const auto with = [&known](const std::function<void(PosBill&)>& change) {
        PosBill bill = known;
        change(bill);
        return bill;
    };
    // Finite amounts can be refused too. With a tax of 9.55 the parts make 199.55 instead of 200,
    // and a single payment of 75 falls short of the 150 paid. The added payment of -75 is below 0
    // and also brings the payments down to 75.
    const struct {
        const char* what;
        PosBill bill;
    } unknownBills[] = {
        { "its totals did not come",
            with([&](PosBill& b) { b.grandTotal = b.paidTotal = b.balanceDue = unknown; }) },
        { "its balance", with([&](PosBill& b) { b.balanceDue = unknown; }) },
        { "its tax", with([&](PosBill& b) { b.taxTotal = unknown; }) },
        { "its round-off", with([&](PosBill& b) { b.roundOff = unknown; }) },
        { "a payment", with([&](PosBill& b) { b.payments[0].amount = unknown; }) },
        { "a line's price", with([&](PosBill& b) { b.items[0].unitPrice = unknown; }) },
        { "a subtotal below 0", with([&](PosBill& b) { b.subtotal = -5; }) },
        { "a payment below 0",
            with([&](PosBill& b) { b.payments.append(PosBillPayment { .amount = -75 }); }) },
        { "parts that do not make the total", with([&](PosBill& b) { b.taxTotal = 9.55; }) },
        { "payments that do not make what was paid", with([&](PosBill& b) { b.payments[0].amount = 75; }) },
    };
    const PrintPreference dialog { .area = PrintArea::bill, .previewEnabled = true };
    for (const auto& c : unknownBills) {
        EXPECT_EQ(
            test::runTask(telling.printBill(c.bill, dialog, std::nullopt)), PrintOutcome::amountsUnknown)
            << c.what;
    }
    // One report for each refused bill, and not a single call to the backend.
    EXPECT_EQ(unknownReports, std::size(unknownBills));
    EXPECT_TRUE(backend->calls.isEmpty());

    EXPECT_EQ(test::runTask(telling.printBill(known, dialog, std::nullopt)), PrintOutcome::printed);
    EXPECT_EQ(backend->calls, QStringList { QStringLiteral("dialog B-7") });
    // The count has not moved, so the readable bill raised no report.
    EXPECT_EQ(unknownReports, std::size(unknownBills));
}

TEST(AvailablePrintersTest, ListsTheAvailableOnesDefaultFirstThenByName)
{
    test::FakePrintBackend backend;
    // `Broken` is unavailable and drops out. `Zone` comes first as the default printer although
    // its name sorts last, and then `Bar` precedes `Kitchen` by name.
    backend.printers = { printer(QStringLiteral("c"), QStringLiteral("Kitchen")),
        printer(QStringLiteral("x"), QStringLiteral("Broken"), false),
        printer(QStringLiteral("b"), QStringLiteral("Bar")),
        printer(QStringLiteral("z"), QStringLiteral("Zone"), true, true) };
    QStringList names;
    for (const PrinterInfo& listed : test::runTask(availablePrinters(backend))) {
        names.append(listed.name);
    }
    EXPECT_EQ(
        names, (QStringList { QStringLiteral("Zone"), QStringLiteral("Bar"), QStringLiteral("Kitchen") }));

    // The printers are still set, but a backend that cannot list them gives an empty list rather
    // than an error.
    backend.canList = false;
    EXPECT_TRUE(test::runTask(availablePrinters(backend)).isEmpty());
}

} // namespace
} // namespace dovrenta
