#pragma once

#include "features/catalogue/data/catalogue_settings_models.h"
#include "features/catalogue/presentation/category_routing.h"
#include "features/catalogue/presentation/settings_cards.h"
#include "shared/widgets/app_screen.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace dovrenta {

// The category routing of the settings: the categories with their kitchens
// and, for the chosen category, its subcategories with their own or the
// inherited kitchen; from twoPaneWidth both panes side by side, narrower one
// at a time. The editors save to the service at once; each save fetches the
// kitchens and categories again.
class CatalogueSettingsTab : public AppScreen {
    Q_OBJECT

public:
    static constexpr int twoPaneWidth = 700;

    explicit CatalogueSettingsTab(ShellServices& shell, QWidget* parent = nullptr);

    // Fetches the kitchens and categories again; the chosen category stays.
    void refresh();

    const std::optional<QString>& selectedId() const { return selectedId_; }
    QLabel* messageLabel() const { return stack_->messageLabel(); }
    QToolButton* addCategoryButton() const { return addCategory_; }
    QToolButton* addSubcategoryButton() const { return addSubcategory_; }
    QToolButton* backButton() const { return back_; }
    QWidget* categoryPane() const { return categoryPane_; }
    QWidget* subcategoryPane() const { return subcategoryPane_; }
    QLabel* selectHint() const { return selectHint_; }
    // The cards of the panes, in list order, with their edit buttons.
    const QList<SettingsCard>& categoryCards() const { return categoryCards_; }
    const QList<SettingsCard>& subcategoryCards() const { return subcategoryCards_; }
    QLabel* noSubcategoriesLabel() const { return noSubcategories_; }

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSettings(const AsyncValue<CatalogueSettingsData>& settings);
    void redraw();
    void redrawSubcategories();
    void layOutPanes();
    void select(const std::optional<QString>& id);
    void editCategory(const ManagedCatalogCategory* category);
    void editSubcategory(
        const ManagedCatalogCategory& category, const ManagedCatalogSubcategory* subcategory);
    void openEditor(RoutingEditorState editor);

    const CatalogueSettingsData* data_ = nullptr; // in stack_
    std::optional<QString> selectedId_;
    QWidget* content_;
    SettingsDataStack* stack_;
    QWidget* categoryPane_;
    QLabel* categoriesHint_;
    QToolButton* addCategory_;
    QVBoxLayout* categoryRows_;
    QList<SettingsCard> categoryCards_;
    QWidget* divider_;
    QWidget* subcategoryPane_;
    QToolButton* back_;
    QLabel* categoryName_;
    QToolButton* addSubcategory_;
    QLabel* subcategoriesHint_;
    QLabel* noSubcategories_;
    QVBoxLayout* subcategoryRows_;
    QList<SettingsCard> subcategoryCards_;
    QLabel* selectHint_;
};

} // namespace dovrenta
