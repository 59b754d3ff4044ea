#pragma once

#include "core/state/providers.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace dovrenta {

class LocalDatabase;

// What is printed: the bill or receipt, the invoice, the kitchen order ticket.
enum class PrintArea { bill, invoice, kitchenKot };

inline constexpr std::array<PrintArea, 3> allPrintAreas { PrintArea::bill, PrintArea::invoice,
    PrintArea::kitchenKot };

// "bill", "invoice" or "kitchen_kot": the area in setting keys and stored JSON.
QString printAreaKey(PrintArea area);
// The English label ("Bill / receipt", "Invoice", "Kitchen KOT").
QString printAreaLabel(PrintArea area);
// The label's translation key: "settings.print.area.<key>".
QString printAreaLabelKey(PrintArea area);

// The paper a document is laid out for.
enum class ReceiptPrintSize { mm58, mm80, a4 };

inline constexpr std::array<ReceiptPrintSize, 3> allReceiptPrintSizes { ReceiptPrintSize::mm58,
    ReceiptPrintSize::mm80, ReceiptPrintSize::a4 };

// "58mm", "80mm" or "A4".
QString receiptPrintSizeLabel(ReceiptPrintSize size);
// "58mm", "80mm" or "a4".
QString receiptPrintSizeStoredText(ReceiptPrintSize size);
// "53mm" and "58mm" give the 58 mm roll, "80mm" the 80 mm roll, "a4" A4, any other text the 80 mm roll.
ReceiptPrintSize receiptPrintSizeFromText(const QString& text);
// Width and height in points of 1/72 inch.
double receiptPrintSizeWidthPoints(ReceiptPrintSize size);
double receiptPrintSizeHeightPoints(ReceiptPrintSize size);

// How one area prints on this device.
struct PrintPreference {
    PrintArea area = PrintArea::bill;
    ReceiptPrintSize size = ReceiptPrintSize::mm80;
    std::optional<bool> previewEnabled; // unset: on for the invoice, off otherwise
    bool fallbackToDialog = true;
    std::optional<QString> printerUrl;
    std::optional<QString> printerName;

    bool hasPrinter() const { return printerUrl && !printerUrl->trimmed().isEmpty(); }
    // The preview setting, or the area's default when it is unset.
    bool effectivePreview() const { return previewEnabled.value_or(area == PrintArea::invoice); }

    Json toJson() const;
    // Reads `value` for `area` (a stored "area" is ignored); never fails.
    static PrintPreference fromJson(PrintArea area, const Json& value);

    bool operator==(const PrintPreference&) const = default;
};

// The print preferences of this device, in the local settings of the tenant's
// database: one JSON row per area and per kitchen with an override of its own.
class ReceiptPrintPreferences {
public:
    // The older bill size row, a bare size text; read only.
    static constexpr char legacySizeKey[] = "receipt_print_size";

    explicit ReceiptPrintPreferences(std::shared_ptr<LocalDatabase> database);

    static QString keyFor(PrintArea area);
    static QString kitchenKey(const QString& kitchenId);

    // The area's preference now and after every change of its rows; none when
    // nothing is stored or the stored text is not valid JSON.
    Stream<std::optional<PrintPreference>> watchPreference(PrintArea area) const;
    QCoro::Task<> setPreference(PrintPreference preference) const;
    // Removes the area's row; the older bill size row stays.
    QCoro::Task<> clearPreference(PrintArea area) const;

    QCoro::Task<std::optional<PrintPreference>> getKitchenOverride(QString kitchenId) const;
    // The kitchen's override, else the kitchen ticket preference.
    QCoro::Task<std::optional<PrintPreference>> getKitchenPreference(QString kitchenId) const;
    QCoro::Task<> setKitchenPreference(QString kitchenId, PrintPreference preference) const;
    QCoro::Task<> clearKitchenPreference(QString kitchenId) const;

private:
    QCoro::Task<std::optional<PrintPreference>> readPreference(PrintArea area) const;
    QCoro::Task<> write(QString key, PrintPreference preference) const;

    std::shared_ptr<LocalDatabase> database_;
};

// The store over the current local database.
extern const Provider<std::shared_ptr<ReceiptPrintPreferences>> receiptPrintPreferencesProvider;

// Each area's stored preference, live. Callers that change one invalidate its member.
extern const StreamFamily<PrintArea, std::optional<PrintPreference>> printPreferenceProvider;

// How often each area's preference was saved on this device since the start,
// the same preference saved again included (a printer plugged in again is
// saved again).
class PrintPreferenceSaves : public Notifier<QMap<PrintArea, int>> {
public:
    QMap<PrintArea, int> build() override { return {}; }
    void saved(PrintArea area);
};

inline const NotifierProvider<PrintPreferenceSaves> printPreferenceSavesProvider {
    "printPreferenceSavesProvider"
};

// Stores `preference` as its area's default, reloads the area's preference and counts the save.
QCoro::Task<> savePrintPreference(ProviderContainer& container, PrintPreference preference);

} // namespace dovrenta
