/*
 * Wraps bills and tickets in print jobs whose paint callback draws the document when the backend
 * asks for it, and chooses the way to the printer. A wanted preview goes to the dialog; otherwise
 * the saved printer is looked up and printed to directly, with fallbackToDialog deciding what
 * follows a missing printer or a failed print. Backend exceptions reach the caller unless that
 * fallback takes over.
 */
#include "features/pos/application/receipt_print_service.h"

#include "features/pos/application/print_documents.h"

#include <QPagedPaintDevice>

namespace dovrenta {

ReceiptPrintService::ReceiptPrintService(
    std::shared_ptr<PrintBackend> backend, std::function<void()> printerUnavailable)
    : backend_(std::move(backend))
    , printerUnavailable_(std::move(printerUnavailable))
{ }

QCoro::Task<PrintOutcome> ReceiptPrintService::printBill(
    PosBill bill, PrintPreference preference, std::optional<StoreConfig> store)
{
    const ReceiptPrintSize size = preference.size;
    // Members are initialised in the order written, so the name is read from the bill before the
    // capture moves it away. The callback owns its data and can outlast this call's arguments.
    PrintJob job {
        .name = bill.billNumber.isEmpty() ? QStringLiteral("receipt") : bill.billNumber,
        .pageLayout = printPageLayout(size),
        .paint = [size, bill = std::move(bill), store = std::move(store)](
                     QPagedPaintDevice& device) { paintReceipt(device, size, bill, store); },
    };
    auto printing = print(std::move(job), std::move(preference));
    co_return co_await std::move(printing);
}

QCoro::Task<bool> ReceiptPrintService::printKot(PrintPreference preference, KotTicket ticket)
{
    const ReceiptPrintSize size = preference.size;
    // The time on the ticket is taken when the callback paints, not when the job is made.
    PrintJob job {
        .name = ticket.kotNumber.isEmpty() ? QStringLiteral("kot") : ticket.kotNumber,
        .pageLayout = printPageLayout(size),
        .paint
        = [size, ticket = std::move(ticket)](
              QPagedPaintDevice& device) { paintKot(device, size, ticket, QDateTime::currentDateTime()); },
    };
    auto printing = print(std::move(job), std::move(preference));
    // An unavailable printer and an unfinished print both become false; exceptions still pass
    // through.
    co_return co_await std::move(printing) == PrintOutcome::printed;
}

QCoro::Task<PrintOutcome> ReceiptPrintService::throughDialog(PrintJob job)
{
    auto dialog = backend_->printWithDialog(std::move(job));
    co_return co_await std::move(dialog) ? PrintOutcome::printed : PrintOutcome::notPrinted;
}

// Takes a reference across a suspension, so the caller must keep the preference alive until the
// task ends; print holds it in its own frame.
QCoro::Task<std::optional<QString>> ReceiptPrintService::savedPrinter(const PrintPreference& preference)
{
    // A backend that cannot list printers is treated as if the saved one were missing.
    if (!preference.hasPrinter() || !backend_->canListPrinters()) {
        co_return std::nullopt;
    }
    auto listing = backend_->listPrinters();
    const QList<PrinterInfo> printers = co_await std::move(listing);
    for (const PrinterInfo& printer : printers) {
        if (printer.url == *preference.printerUrl && printer.isAvailable) {
            co_return printer.url;
        }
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
        // A failed direct print goes to the dialog when the preference falls back.
        std::optional<bool> printed;
        // A catch handler cannot contain co_await, so the exception is kept and the dialog is
        // opened after the block.
        std::exception_ptr failure;
        try {
            // The job is not moved here, because the dialog may still need it.
            auto direct = backend_->printDirect(*printer, job);
            printed = co_await std::move(direct);
        } catch (...) {
            failure = std::current_exception();
        }
        if (printed) {
            // A false result is final; only an exception leads on to the dialog.
            co_return *printed ? PrintOutcome::printed : PrintOutcome::notPrinted;
        }
        if (!preference.fallbackToDialog) {
            std::rethrow_exception(failure);
        }
    } else if (!preference.fallbackToDialog && preference.hasPrinter()) {
        // Reached only when a printer is saved but cannot be used. With none saved, the dialog
        // opens even if fallback is off.
        if (printerUnavailable_) {
            printerUnavailable_();
        }
        co_return PrintOutcome::printerUnavailable;
    }
    auto dialog = throughDialog(std::move(job));
    co_return co_await std::move(dialog);
}

} // namespace dovrenta
