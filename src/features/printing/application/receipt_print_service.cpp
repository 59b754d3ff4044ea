/*
 * Turns a bill or kitchen ticket into a job that can paint itself, then decides which way the job
 * reaches paper. An attended job goes to the dialog when the preview is on, else looks for the
 * saved printer, and ends at that printer, in the dialog or with an outcome that says why not. An
 * unattended job uses the same printer lookup and direct print but turns their failures into
 * exceptions. The paint callbacks own their data, so a job can be copied for another attempt.
 */
#include "features/printing/application/receipt_print_service.h"

#include "features/printing/application/print_documents.h"

#include <QPagedPaintDevice>

#include <stdexcept>

namespace dovrenta {

ReceiptPrintService::ReceiptPrintService(std::shared_ptr<PrintBackend> backend, PrintProblems problems)
    : backend_(std::move(backend))
    , problems_(std::move(problems))
{ }

QCoro::Task<PrintOutcome> ReceiptPrintService::printBill(
    PosBill bill, PrintPreference preference, std::optional<StoreConfig> store)
{
    if (!receiptAmountsKnown(bill)) {
        if (problems_.billAmountsUnknown) {
            problems_.billAmountsUnknown();
        }
        co_return PrintOutcome::amountsUnknown;
    }
    const ReceiptPrintSize size = preference.size;
    // The initializers run in order: the name and the page layout read the bill and the store
    // before the callback takes both by move, so they must stay ahead of it.
    PrintJob job {
        .name = bill.billNumber.isEmpty() ? QStringLiteral("receipt") : bill.billNumber,
        .pageLayout = receiptPageLayout(size, bill, store),
        .paint = [size, bill = std::move(bill), store = std::move(store)](
                     QPagedPaintDevice& device) { paintReceipt(device, size, bill, store); },
    };
    auto printing = print(std::move(job), std::move(preference));
    co_return co_await std::move(printing);
}

QCoro::Task<bool> ReceiptPrintService::printKot(
    PrintPreference preference, KotTicket ticket, PrintAttendance attendance)
{
    const ReceiptPrintSize size = preference.size;
    // The callback reads the clock at each painting, so a repeated attempt passes a later time to
    // paintKot than the first one did.
    PrintJob job {
        .name = ticket.kotNumber.isEmpty() ? QStringLiteral("kot") : ticket.kotNumber,
        .pageLayout = kotPageLayout(size, ticket),
        .paint
        = [size, ticket = std::move(ticket)](
              QPagedPaintDevice& device) { paintKot(device, size, ticket, QDateTime::currentDateTime()); },
    };
    auto printing = attendance == PrintAttendance::unattended
        ? printUnattended(std::move(job), std::move(preference))
        : print(std::move(job), std::move(preference));
    // Attended, an outcome other than printed becomes false; unattended, a failure arrives here as
    // an exception and passes on to the caller.
    co_return co_await std::move(printing) == PrintOutcome::printed;
}

QCoro::Task<PrintOutcome> ReceiptPrintService::throughDialog(PrintJob job)
{
    auto dialog = backend_->printWithDialog(std::move(job));
    // Bound first: GCC 12 miscounts destructions in a ?: that holds a co_await.
    const bool printed = co_await std::move(dialog);
    co_return printed ? PrintOutcome::printed : PrintOutcome::notPrinted;
}

QCoro::Task<std::optional<QString>> ReceiptPrintService::savedPrinter(PrintPreference preference)
{
    // A backend that cannot list its printers is treated like a preference without a printer,
    // since nothing can confirm that the saved one is available.
    if (!preference.hasPrinter() || !backend_->canListPrinters()) {
        co_return std::nullopt;
    }
    auto listing = backend_->listPrinters();
    const QList<PrinterInfo> printers = co_await std::move(listing);
    for (const PrinterInfo& printer : printers) {
        // The URL must match exactly, and a listed printer that is not available is passed over.
        if (printer.url == *preference.printerUrl && printer.isAvailable) {
            co_return printer.url;
        }
    }
    co_return std::nullopt;
}

// `reason` is written after a suspension, so the caller must keep it alive until the task ends;
// both callers hold it in their own coroutine frame. A false answer and an exception both end as
// none, so the callers test whether there is a value, not the value itself.
QCoro::Task<std::optional<bool>> ReceiptPrintService::direct(QString printer, PrintJob job, QString& reason)
{
    try {
        auto printing = backend_->printDirect(std::move(printer), std::move(job));
        if (co_await std::move(printing)) {
            co_return true;
        }
        reason = QStringLiteral("The printer reported an error.");
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

QCoro::Task<PrintOutcome> ReceiptPrintService::print(PrintJob job, PrintPreference preference)
{
    if (preference.effectivePreview()) {
        auto dialog = throughDialog(std::move(job));
        co_return co_await std::move(dialog);
    }
    auto finding = savedPrinter(preference);
    const std::optional<QString> printer = co_await std::move(finding);
    if (printer) {
        // A failed direct print goes to the dialog when the preference falls
        // back; else the user may send the same document to the printer again.
        for (;;) {
            QString reason;
            // The job is copied here, not moved, because another attempt or the dialog may still
            // need it.
            auto printing = direct(*printer, job, reason);
            if (co_await std::move(printing)) {
                co_return PrintOutcome::printed;
            }
            if (preference.fallbackToDialog) {
                break;
            }
            if (!problems_.retryFailedPrint) {
                co_return PrintOutcome::failed;
            }
            auto asking = problems_.retryFailedPrint(preference.printerName.value_or(*printer), reason);
            if (!co_await std::move(asking)) {
                co_return PrintOutcome::failed;
            }
        }
    } else if (!preference.fallbackToDialog && preference.hasPrinter()) {
        if (problems_.printerUnavailable) {
            problems_.printerUnavailable();
        }
        co_return PrintOutcome::printerUnavailable;
    }
    auto dialog = throughDialog(std::move(job));
    co_return co_await std::move(dialog);
}

QCoro::Task<PrintOutcome> ReceiptPrintService::printUnattended(PrintJob job, PrintPreference preference)
{
    auto finding = savedPrinter(preference);
    const std::optional<QString> printer = co_await std::move(finding);
    if (!printer) {
        throw std::runtime_error(preference.hasPrinter()
                ? "The saved printer is not available."
                : "No printer is saved for printing without a dialog.");
    }
    QString reason;
    // There is a single attempt and no dialog after it, so the job can be moved away.
    auto printing = direct(*printer, std::move(job), reason);
    if (!co_await std::move(printing)) {
        throw std::runtime_error(reason.toStdString());
    }
    co_return PrintOutcome::printed;
}

} // namespace dovrenta
