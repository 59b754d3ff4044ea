#pragma once

#include "features/pos/data/kot_ticket.h"
#include "features/pos/data/pos_bill_records.h"
#include "features/pos/data/store_config.h"
#include "features/printing/application/print_backend.h"
#include "features/printing/data/print_preferences.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace dovrenta {

// How a print ended.
enum class PrintOutcome {
    printed, // handed to the printer, or printed from the dialog
    notPrinted, // the dialog was closed without printing
    printerUnavailable, // the saved printer is missing and the preference has no fallback
    failed, // the saved printer failed the job, there is no fallback and the user gave up
    amountsUnknown, // an amount of the bill could not be read (receiptAmountsKnown): nothing was printed
};

// Whether somebody waits at a print: an attended print may open the system
// dialog and ask the user; an unattended one (printed by the application on
// its own) prints only straight on the saved printer and asks nobody.
enum class PrintAttendance { attended, unattended };

// What the print service tells the user about a print that did not happen.
struct PrintProblems {
    // Nothing was printed: the saved printer is missing and there is no fallback.
    std::function<void()> printerUnavailable;
    // Nothing was printed: an amount of the bill could not be read.
    std::function<void()> billAmountsUnknown;
    // The saved printer `printer` failed the job for `reason` and there is no
    // fallback; answers whether to print the same document there again.
    std::function<QCoro::Task<bool>(QString printer, QString reason)> retryFailedPrint;
};

// Prints bills and kitchen order tickets the way a print preference says:
// through the system dialog when the preview is on, else straight on the
// saved printer, else (or when that printer is missing or fails, with the
// fallback on) through the dialog. A direct print that fails without the
// fallback is offered again until it prints or the user gives up. Errors of
// the dialog reach the caller. Holds nothing between calls.
class ReceiptPrintService {
public:
    explicit ReceiptPrintService(std::shared_ptr<PrintBackend> backend, PrintProblems problems = {});

    // The job is named after the bill number, "receipt" when it is empty. A
    // bill with an amount that could not be read is not printed.
    QCoro::Task<PrintOutcome> printBill(
        PosBill bill, PrintPreference preference, std::optional<StoreConfig> store);
    // One copy; true when printed. The job is named after the KOT number, "kot" when it is empty.
    // Unattended, whatever the preview and fallback say: a copy that the saved
    // printer cannot take (or without a saved printer) fails with the reason.
    QCoro::Task<bool> printKot(
        PrintPreference preference, KotTicket ticket, PrintAttendance attendance = PrintAttendance::attended);

private:
    QCoro::Task<PrintOutcome> print(PrintJob job, PrintPreference preference);
    // Straight on the saved printer or not at all; throws the reason.
    QCoro::Task<PrintOutcome> printUnattended(PrintJob job, PrintPreference preference);
    QCoro::Task<std::optional<QString>> savedPrinter(PrintPreference preference);
    QCoro::Task<PrintOutcome> throughDialog(PrintJob job);
    // Prints on `printer`; none when it failed, with the reason in `reason`.
    QCoro::Task<std::optional<bool>> direct(QString printer, PrintJob job, QString& reason);

    std::shared_ptr<PrintBackend> backend_;
    PrintProblems problems_;
};

} // namespace dovrenta
