/*
 * Composes the kitchen texts shown on the cards and in the editor from translated parts, replacing
 * placeholders such as {count} and joining details with a shared separator.
 */
#include "features/catalogue/presentation/kitchen_settings_texts.h"

#include "core/localization/app_translations.h"

namespace dovrenta::kitchen_texts {

namespace {

const QString separator = QStringLiteral(" | ");

} // namespace

QString cardSubtitle(const AppTranslations& texts, const ManagedKitchen& kitchen)
{
    // The singular is used for exactly one copy, so 0 reads "0 copies". With the English texts, an
    // accepting kitchen on the default printer with 2 copies gives "Accepting orders | Default
    // printer | 2 copies".
    const QString copies = kitchen.printCopies == 1 ? texts.t("settings.kitchens.copy", "{count} copy")
                                                    : texts.t("settings.kitchens.copies", "{count} copies");
    return QStringList {
        kitchen.isAcceptingOrders ? texts.t("settings.kitchens.accepting", "Accepting orders")
                                  : texts.t("settings.kitchens.not_accepting", "Not accepting orders"),
        kitchen.useDefaultPrinter ? texts.t("settings.kitchens.default_printer", "Default printer")
                                  : texts.t("settings.kitchens.kitchen_printer", "Kitchen printer"),
        QString(copies).replace(QStringLiteral("{count}"), QString::number(kitchen.printCopies)),
    }
        .join(separator);
}

QString printerTitle(
    const AppTranslations& texts, bool useDefaultPrinter, const std::optional<PrintPreference>& override)
{
    QString printer;
    // The flag is checked first, so an override that is still held does not show while the kitchen
    // uses the default printer.
    if (useDefaultPrinter) {
        printer = texts.t("common.default", "Default");
    } else if (override && override->printerName && !override->printerName->trimmed().isEmpty()) {
        printer = *override->printerName;
    } else if (override && !override->hasPrinter()) {
        printer = texts.t("settings.print.system_dialog", "System print dialog");
    } else {
        printer = texts.t("settings.kitchens.not_configured", "Not configured on this device");
    }
    // The placeholder is filled in after translation, so a language can put the printer's name
    // anywhere in the sentence.
    return texts.t("settings.kitchens.selected_printer", "Selected Printer: {printer}")
        .replace(QStringLiteral("{printer}"), printer);
}

QString preferenceDetails(const AppTranslations& texts, const std::optional<PrintPreference>& preference)
{
    if (!preference) {
        return texts.t("settings.kitchens.no_default_setup", "No default printer configuration saved.");
    }
    QString printer;
    // Falls back from the printer's name to its URL and then to the system dialog. A name of
    // spaces counts as none, but a usable name is shown untrimmed.
    if (preference->printerName && !preference->printerName->trimmed().isEmpty()) {
        printer = *preference->printerName;
    } else if (preference->hasPrinter()) {
        // hasPrinter() guards this dereference of printerUrl, so the order of the branches
        // matters.
        printer = *preference->printerUrl;
    } else {
        printer = texts.t("settings.print.system_dialog", "System print dialog");
    }
    return QStringList {
        printer,
        receiptPrintSizeLabel(preference->size),
        preference->effectivePreview() ? texts.t("settings.print.preview.on", "Preview on")
                                       : texts.t("settings.print.preview.off", "Preview off"),
        preference->fallbackToDialog ? texts.t("settings.print.fallback.on", "Fallback on")
                                     : texts.t("settings.print.fallback.off", "Fallback off"),
    }
        .join(separator);
}

} // namespace dovrenta::kitchen_texts
