/*
 * Copies the starting preference into editable choices, lets each be overwritten on its own, and
 * assembles a new preference from them on submit.
 */
#include "features/printing/application/print_preference_form.h"

namespace dovrenta {

// Without a starting preference there is no size yet, so submit gives none until chooseSize is
// called; the other choices begin with the system dialog, the fallback on, and the preview on for
// the invoice alone.
PrintPreferenceForm::PrintPreferenceForm(PrintArea area, const std::optional<PrintPreference>& current)
    : area_(area)
    , start_(current)
    , size_(current ? std::optional(current->size) : std::nullopt)
    , systemDialog_(!current || !current->hasPrinter())
    , preview_(current ? current->effectivePreview() : area == PrintArea::invoice)
    , fallback_(current ? current->fallbackToDialog : true)
{ }

void PrintPreferenceForm::chooseSystemDialog()
{
    systemDialog_ = true;
    picked_.reset();
}

void PrintPreferenceForm::pickPrinter(const PrinterInfo& printer)
{
    picked_ = printer;
    systemDialog_ = false;
}

std::optional<QString> PrintPreferenceForm::printerUrl() const
{
    if (picked_) {
        return picked_->url;
    }
    // After chooseSystemDialog the starting printer stays in start_ but no longer counts.
    return systemDialog_ || !start_ ? std::nullopt : start_->printerUrl;
}

std::optional<QString> PrintPreferenceForm::printerName() const
{
    if (picked_) {
        return picked_->name;
    }
    return systemDialog_ || !start_ ? std::nullopt : start_->printerName;
}

std::optional<PrintPreference> PrintPreferenceForm::submit() const
{
    if (!size_) {
        return std::nullopt;
    }
    return PrintPreference { .area = area_,
        .size = *size_,
        .previewEnabled = preview_,
        .fallbackToDialog = fallback_,
        .printerUrl = printerUrl(),
        .printerName = printerName() };
}

} // namespace dovrenta
