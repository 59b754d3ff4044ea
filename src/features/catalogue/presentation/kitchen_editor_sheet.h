#pragma once

#include "features/catalogue/presentation/kitchen_editor_state.h"
#include "features/printing/data/print_preferences.h"
#include "shared/widgets/dialogs.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace dovrenta {

class AppTranslations;
class BusyState;
class ChoiceTile;

// The answers of the printer choice.
enum class KitchenPrinterAction { useDefault, choosePrinter };

// The printer choice of a kitchen: the device's default kitchen ticket setup,
// or a printer of this kitchen's own on this device.
class KitchenPrinterChoiceSheet : public QWidget {
    Q_OBJECT

public:
    KitchenPrinterChoiceSheet(const AppTranslations& texts,
        const std::optional<PrintPreference>& defaultSetup, SheetAnswer<KitchenPrinterAction> answer,
        QWidget* parent = nullptr);

    ChoiceTile* useDefaultTile() const { return useDefault_; }
    ChoiceTile* choosePrinterTile() const { return choosePrinter_; }

private:
    ChoiceTile* useDefault_;
    ChoiceTile* choosePrinter_;
};

// The sheet that adds or edits a kitchen: its name, default, active and
// accepting flags, automatic printing and copies, saved to the service with
// Save (answering true); and the printer its tickets use on this device,
// which is stored on the device at once, whether or not the kitchen is saved.
class KitchenEditorSheet : public QWidget {
    Q_OBJECT

public:
    KitchenEditorSheet(ProviderContainer& container, const AppTranslations& texts,
        const std::optional<ManagedKitchen>& kitchen, SheetAnswer<bool> answer, QWidget* parent = nullptr);

    const KitchenEditorState& state() const { return state_; }
    bool isLoadingPrinters() const { return !defaultLoaded_ || !overrideLoaded_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    QCheckBox* defaultSwitch() const { return default_; }
    QCheckBox* activeSwitch() const { return active_; }
    QCheckBox* acceptingSwitch() const { return accepting_; }
    ChoiceTile* printerTile() const { return printer_; }
    QCheckBox* autoPrintSwitch() const { return autoPrint_; }
    QToolButton* fewerCopiesButton() const { return fewer_; }
    QLabel* copiesLabel() const { return copies_; }
    QToolButton* moreCopiesButton() const { return more_; }
    QPushButton* saveButton() const { return save_; }

private:
    void redraw();
    void selectPrinter();
    void useDefaultPrinter();
    void choosePrinter();
    void save();

    ProviderContainer& container_;
    const AppTranslations& texts() const { return *texts_; }
    std::shared_ptr<const AppTranslations> texts_;
    KitchenEditorState state_;
    SheetAnswer<bool> answer_;
    BusyState* saving_;
    bool defaultLoaded_ = false;
    bool overrideLoaded_ = false;
    std::optional<PrintPreference> defaultSetup_;
    std::optional<PrintPreference> override_;
    QLabel* title_;
    QLineEdit* name_;
    QCheckBox* default_;
    QCheckBox* active_;
    QCheckBox* accepting_;
    ChoiceTile* printer_;
    QCheckBox* autoPrint_;
    QLabel* copiesCaption_;
    QToolButton* fewer_;
    QLabel* copies_;
    QToolButton* more_;
    QPushButton* save_;
};

} // namespace dovrenta
