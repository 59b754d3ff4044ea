#pragma once

#include "features/printing/application/print_backend.h"
#include "features/printing/data/print_preferences.h"

namespace dovrenta {

// What the print preference sheet holds while the user composes the
// preference of one area: the paper, the system dialog or a printer, the
// preview and the fallback. It starts from `current` (the saved preference or
// the one the caller passes) and gives the composed preference on submit.
class PrintPreferenceForm {
public:
    PrintPreferenceForm(PrintArea area, const std::optional<PrintPreference>& current);

    PrintArea area() const { return area_; }
    std::optional<ReceiptPrintSize> size() const { return size_; }
    bool systemDialogChosen() const { return systemDialog_; }
    bool preview() const { return preview_; }
    bool fallback() const { return fallback_; }

    void chooseSize(ReceiptPrintSize size) { size_ = size; }
    // The system dialog; forgets a printer picked here.
    void chooseSystemDialog();
    void pickPrinter(const PrinterInfo& printer);
    void setPreview(bool on) { preview_ = on; }
    void setFallback(bool on) { fallback_ = on; }

    // The printer picked here, else the starting one unless the system dialog is chosen.
    std::optional<QString> printerUrl() const;
    std::optional<QString> printerName() const;
    bool isSelected(const PrinterInfo& printer) const { return printerUrl() == printer.url; }

    // Confirming needs a size.
    bool canSubmit() const { return size_.has_value(); }
    // The sheet's area, the chosen size, the switches and the printer; none without a size.
    std::optional<PrintPreference> submit() const;

private:
    PrintArea area_;
    std::optional<PrintPreference> start_;
    std::optional<ReceiptPrintSize> size_;
    bool systemDialog_ = true;
    std::optional<PrinterInfo> picked_;
    bool preview_ = false;
    bool fallback_ = true;
};

} // namespace dovrenta
