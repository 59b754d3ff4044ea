#pragma once

#include "features/catalogue/data/catalogue_repository.h"
#include "features/catalogue/data/catalogue_settings_models.h"
#include "features/catalogue/presentation/item_form_state.h"
#include "shared/widgets/app_screen.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

class ItemImageSection;
class PortionDraftTile;
class SurfaceCard;

// Creates a menu item ("catalogueItemCreate", with an optional preset
// "categoryId") or edits one ("catalogueItemEdit"): category and subcategory,
// name, description, picture, base price, portions, food type, ingredients
// and availability, saved local-first through the catalogue repository. A
// view over ItemFormState, which holds the input and its rules.
class CatalogueItemFormScreen : public AppScreen {
    Q_OBJECT

public:
    CatalogueItemFormScreen(ShellServices& shell, const RouteEntry& entry, QWidget* parent = nullptr);
    ~CatalogueItemFormScreen() override;

    const ItemFormState& state() const { return state_; }
    SurfaceCard* noCategoryCard() const { return noCategory_; }
    // "This item is not in the catalogue.": an edit of an item the local store lacks.
    QLabel* missingText() const { return missing_; }
    QPushButton* createCategoryButton() const { return createCategory_; }
    QComboBox* categoryField() const { return category_; }
    QComboBox* subcategoryField() const { return subcategory_; }
    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    ItemImageSection* imageSection() const { return image_; }
    QLineEdit* basePriceField() const { return basePrice_; }
    QToolButton* addPortionButton() const { return addPortion_; }
    const QList<PortionDraftTile*>& portionTiles() const { return tiles_; }
    QRadioButton* foodTypeButton(FoodType type) const;
    QLineEdit* ingredientField() const { return ingredient_; }
    QStringList ingredientChips() const;
    QCheckBox* availableSwitch() const { return available_; }
    QPushButton* saveButton() const { return save_; }

protected:
    void retranslate() override;

private:
    void showSections(const AsyncValue<QList<CatalogSection>>& sections);
    void showSettings(const AsyncValue<CatalogueSettingsData>& settings);
    // The item being edited, from its own row: fills the form once.
    void showItem(const AsyncValue<std::optional<CatalogItem>>& stored);
    // Selects a category and gives a new item its default portion, then redraws.
    void prepare();
    // Brings every control in line with the state.
    void redraw();
    void redrawCategories();
    void redrawPortions();
    void redrawIngredients();
    void buildPortionTiles();
    // A change made in the tile of `localId`, then the redraw.
    void editPortion(const QString& localId, const std::function<void(qsizetype)>& edit);
    void openImageActions();
    void pickImage();
    void editImageAddress();
    QString problemText(ItemFormProblem problem) const;
    void save();

    ItemFormState state_;
    QList<CatalogCategory> categories_;
    std::optional<CatalogueSettingsData> settings_;
    QWidget* form_;
    SurfaceCard* noCategory_;
    QLabel* noCategoryText_;
    QLabel* missing_;
    bool itemMissing_ = false;
    QPushButton* createCategory_;
    QLabel* categoryLabel_;
    QComboBox* category_;
    QLabel* subcategoryLabel_;
    QComboBox* subcategory_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLabel* descriptionLabel_;
    QPlainTextEdit* description_;
    ItemImageSection* image_;
    QLabel* basePriceLabel_;
    QLineEdit* basePrice_;
    QToolButton* addPortion_;
    QLabel* portionsTitle_ = nullptr;
    QLabel* portionsSubtitle_ = nullptr;
    QVBoxLayout* portionsColumn_;
    QList<PortionDraftTile*> tiles_;
    QLabel* foodTypeLabel_;
    QButtonGroup* foodTypes_;
    QLabel* ingredientsTitle_ = nullptr;
    QLabel* ingredientsSubtitle_ = nullptr;
    QLabel* ingredientLabel_;
    QLineEdit* ingredient_;
    QWidget* chips_;
    QStringList shownChips_;
    QCheckBox* available_;
    QPushButton* save_;
};

} // namespace dovrenta
