/*
 * Lists the system's printers through Qt and prints jobs on them, either straight on a named
 * printer or after asking in the print dialog. Both ways set the printer up with prepare(), let
 * the job's own paint function draw, and take the printer's error state as the result. The name
 * put into `url` by the listing is the key a direct print looks up again. receiptPrintService()
 * joins the backend to the messages and the retry question shown when a print fails.
 */
#include "features/printing/presentation/qt_print_backend.h"

#include "core/feedback/app_feedback.h"
#include "core/localization/app_localization_providers.h"
#include "shared/widgets/dialogs.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <stdexcept>

namespace dovrenta {

namespace {

// Text of spaces alone counts as missing: "  " gives none, " Floor 2 " gives "Floor 2".
std::optional<QString> nonEmpty(const QString& text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional(text.trimmed());
}

// Asking CUPS can take a while: it runs off the UI thread.
QList<PrinterInfo> systemPrinters()
{
    QList<PrinterInfo> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        // `url` holds the printer's system name, which printDirect() passes to
        // QPrinterInfo::printerInfo(), so it must stay unchanged. Only the error state makes a
        // printer unavailable; a busy one still counts as available.
        printers.append(PrinterInfo { .url = info.printerName(),
            .name = info.description().isEmpty() ? info.printerName() : info.description(),
            .model = nonEmpty(info.makeAndModel()),
            .location = nonEmpty(info.location()),
            .isDefault = info.isDefault(),
            .isAvailable = info.state() != QPrinter::Error });
    }
    return printers;
}

// The printer set up for the job: its page in place of the printer's own
// paper settings, at the resolution the documents are laid out in.
void prepare(QPrinter& printer, const PrintJob& job)
{
    // At 72 dots per inch one painter unit is one point, so a 100-unit line prints 100 points
    // long. This replaces the finer resolution that HighResolution gives the printer when it is
    // constructed.
    printer.setResolution(72);
    printer.setFullPage(false);
    printer.setDocName(job.name);
    printer.setPageLayout(job.pageLayout);
}

} // namespace

QtPrintBackend::QtPrintBackend(std::shared_ptr<Dialogs> dialogs)
    : dialogs_(std::move(dialogs))
{ }

QCoro::Task<QList<PrinterInfo>> QtPrintBackend::listPrinters()
{
    // The worker is a free function that uses no member of the backend, so it shares no state with
    // the UI thread.
    auto listing = QtConcurrent::run(&systemPrinters);
    co_return co_await std::move(listing);
}

QCoro::Task<bool> QtPrintBackend::printDirect(QString printerUrl, PrintJob job)
{
    // Nothing here is awaited, so lookup and painting finish in one go on the calling thread. A
    // missing or unusable printer throws, while an error state after painting returns false;
    // callers must handle both.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerUrl);
    if (info.isNull()) {
        throw std::runtime_error("The printer " + printerUrl.toStdString() + " is not installed.");
    }
    QPrinter printer(info, QPrinter::HighResolution);
    prepare(printer, job);
    if (!printer.isValid()) {
        throw std::runtime_error("The printer " + printerUrl.toStdString() + " cannot take the job.");
    }
    job.paint(printer);
    co_return printer.printerState() != QPrinter::Error;
}

QCoro::Task<bool> QtPrintBackend::printWithDialog(PrintJob job)
{
    // Shared ownership keeps the printer alive for both the dialog and this coroutine while it is
    // suspended.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    prepare(*printer, job);
    auto asking = dialogs_->print(QPointer<QWidget>(QApplication::activeWindow()), printer);
    if (!co_await std::move(asking)) {
        co_return false;
    }
    // The dialog may change the paper; the document keeps its own page.
    prepare(*printer, job);
    job.paint(*printer);
    co_return printer->printerState() != QPrinter::Error;
}

const Provider<std::shared_ptr<PrintBackend>> printBackendProvider { "printBackendProvider",
    [](Ref& ref) -> std::shared_ptr<PrintBackend> {
        return std::make_shared<QtPrintBackend>(ref.watch(dialogsProvider));
    } };

const FutureProvider<QList<PrinterInfo>> availablePrintersProvider { "availablePrintersProvider",
    [](Ref& ref) -> QCoro::Task<QList<PrinterInfo>> {
        // The listing gets only a reference, so this local pointer keeps the backend alive until
        // the listing is done.
        const std::shared_ptr<PrintBackend> backend = ref.watch(printBackendProvider);
        auto listing = availablePrinters(*backend);
        co_return co_await std::move(listing);
    } };

ReceiptPrintService receiptPrintService(ProviderContainer& container)
{
    // The callbacks below hold the container by reference, so it must outlive the service. They
    // look up their texts when a problem occurs, not when the service is made.
    const std::shared_ptr<Dialogs> dialogs = container.read(dialogsProvider);
    PrintProblems problems;
    problems.printerUnavailable = [&container] {
        AppFeedback().showSnackBar(FeedbackKind::error,
            trFromContext(container, QStringLiteral("settings.print.printer_unavailable"),
                QStringLiteral("The saved printer is not available, so nothing was printed.")));
    };
    problems.billAmountsUnknown = [&container] {
        AppFeedback().showSnackBar(FeedbackKind::error,
            trFromContext(container, QStringLiteral("pos.print.amounts_unknown"),
                QStringLiteral(
                    "An amount of this bill could not be read, so it was not printed. Open the bill "
                    "again to read it afresh.")));
    };
    problems.retryFailedPrint = [&container, dialogs](QString printer, QString reason) {
        const AppTranslations texts = translationsFromContext(container);
        return dialogs->confirm(QPointer<QWidget>(QApplication::activeWindow()),
            { texts.t("pos.print.failed_on", "Could not print on {printer}.")
                    .replace(QStringLiteral("{printer}"), printer),
                reason, texts.t("common.close", "Close"), texts.t("common.try_again", "Try again") });
    };
    return ReceiptPrintService(container.read(printBackendProvider), std::move(problems));
}

} // namespace dovrenta
