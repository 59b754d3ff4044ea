#pragma once

#include "core/state/providers.h"
#include "features/printing/application/print_backend.h"
#include "features/printing/application/receipt_print_service.h"

#include <memory>

namespace dovrenta {

class Dialogs;

// The printing service of Qt: the system's printers (CUPS on Linux), direct
// jobs painted on a QPrinter, and the print dialog of dialogs().
class QtPrintBackend : public PrintBackend {
public:
    explicit QtPrintBackend(std::shared_ptr<Dialogs> dialogs);

    bool canListPrinters() const override { return true; }
    QCoro::Task<QList<PrinterInfo>> listPrinters() override;
    QCoro::Task<bool> printDirect(QString printerUrl, PrintJob job) override;
    QCoro::Task<bool> printWithDialog(PrintJob job) override;

private:
    std::shared_ptr<Dialogs> dialogs_;
};

extern const Provider<std::shared_ptr<PrintBackend>> printBackendProvider;

// The printers a preference can name, listed once for the run; the page
// frame's refresh invalidates it.
extern const FutureProvider<QList<PrinterInfo>> availablePrintersProvider;

// The print service over the run's printing service; a print that cannot
// happen because its saved printer is missing is also told to the user.
ReceiptPrintService receiptPrintService(ProviderContainer& container);

} // namespace dovrenta
