#pragma once

#include "core/state/providers.h"
#include "features/printing/application/print_preference_form.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace dovrenta {

class AppTranslations;
class ChoiceTile;

// The content of the print preference sheet: the system dialog or a printer,
// the paper size, the preview and the fallback, and the confirm button, which
// hands the composed preference to `answer`.
class PrintPreferenceSheet : public QWidget {
    Q_OBJECT

public:
    PrintPreferenceSheet(ProviderContainer& container, PrintArea area, bool saveAsDefault,
        std::optional<PrintPreference> start, std::function<void(PrintPreference)> answer,
        QWidget* parent = nullptr);

    const PrintPreferenceForm& form() const { return form_; }

private:
    void showPrinters(const AsyncValue<QList<PrinterInfo>>& printers);
    void refresh();

    PrintPreferenceForm form_;
    const AppTranslations& texts() const;
    std::shared_ptr<const AppTranslations> texts_;
    ChoiceTile* systemDialog_;
    QWidget* printers_;
    QVBoxLayout* printerRows_;
    QList<std::pair<PrinterInfo, ChoiceTile*>> printerTiles_;
    QList<std::pair<ReceiptPrintSize, ChoiceTile*>> sizeTiles_;
    ChoiceTile* preview_;
    ChoiceTile* fallback_;
    QPushButton* confirm_;
};

// Opens the sheet for `area` from `context`, starting from `current` or else
// the area's saved preference; the confirmed preference, or none when the
// sheet was dismissed. `saveAsDefault` only changes its texts and icon.
QCoro::Task<std::optional<PrintPreference>> showPrintPreferenceSheet(ProviderContainer& container,
    PrintArea area, QPointer<QWidget> context, bool saveAsDefault,
    std::optional<PrintPreference> current = std::nullopt);

} // namespace dovrenta
