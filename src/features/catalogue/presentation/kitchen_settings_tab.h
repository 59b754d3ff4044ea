#pragma once

#include "features/catalogue/data/catalogue_settings_models.h"
#include "features/catalogue/presentation/settings_cards.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

// The kitchens of the settings: one card per kitchen with its availability,
// printer and copies, and the kitchen editor to add or edit one. A save
// fetches the kitchens and categories again.
class KitchenSettingsTab : public AppScreen {
    Q_OBJECT

public:
    explicit KitchenSettingsTab(ShellServices& shell, QWidget* parent = nullptr);

    // Fetches the kitchens and categories again.
    void refresh();

    QLabel* messageLabel() const { return stack_->messageLabel(); }
    QToolButton* addKitchenButton() const { return add_; }
    const QList<SettingsCard>& kitchenCards() const { return cards_; }
    // The "Default" chip of the default kitchen's card; none without one.
    QLabel* defaultChip() const { return defaultChip_; }

protected:
    void retranslate() override;

private:
    void showSettings(const AsyncValue<CatalogueSettingsData>& settings);
    void redraw();
    void openEditor(const std::optional<ManagedKitchen>& kitchen);

    const CatalogueSettingsData* data_ = nullptr; // in stack_
    QWidget* content_;
    SettingsDataStack* stack_;
    QLabel* subtitle_;
    QToolButton* add_;
    QVBoxLayout* rows_;
    QList<SettingsCard> cards_;
    QLabel* defaultChip_ = nullptr;
};

} // namespace dovrenta
