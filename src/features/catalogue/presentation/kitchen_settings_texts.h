#pragma once

#include "features/catalogue/data/catalogue_settings_models.h"
#include "features/printing/data/print_preferences.h"

#include <QString>

#include <optional>

namespace dovrenta {

class AppTranslations;

// The texts of the kitchens tab and the kitchen editor.
namespace kitchen_texts {

// "Accepting orders | Default printer | 2 copies".
QString cardSubtitle(const AppTranslations& texts, const ManagedKitchen& kitchen);
// "Selected Printer: " and the printer the kitchen's tickets use here:
// "Default", the override's printer name, the system dialog, or not
// configured on this device.
QString printerTitle(
    const AppTranslations& texts, bool useDefaultPrinter, const std::optional<PrintPreference>& override);
// A printer setup in one line: the printer, the paper, the preview and the
// fallback; a notice when there is none.
QString preferenceDetails(const AppTranslations& texts, const std::optional<PrintPreference>& preference);

} // namespace kitchen_texts
} // namespace dovrenta
