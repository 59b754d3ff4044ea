#pragma once

#include "features/catalogue/data/catalogue_settings_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace dovrenta {

class AppTranslations;
class CatalogueSettingsRepository;

// What the category routing shows of a kitchen: the label of the kitchen with
// that id, or "Kitchen not assigned" for none or an id no kitchen has.
QString routingKitchenText(
    const AppTranslations& texts, const CatalogueSettingsData& data, const std::optional<QString>& kitchenId);
// A subcategory's kitchen: its own, or "Inherits " and its category's.
QString routingSubcategoryKitchenText(const AppTranslations& texts, const CatalogueSettingsData& data,
    const ManagedCatalogCategory& category, const ManagedCatalogSubcategory& subcategory);
// The category with `id` in `data`; none for none or an id no longer listed.
const ManagedCatalogCategory* routingCategory(
    const CatalogueSettingsData& data, const std::optional<QString>& id);

// One entry of the editor's kitchen choice; no id: the category's kitchen.
struct RoutingKitchenChoice {
    QString label;
    std::optional<QString> kitchenId;

    bool operator==(const RoutingKitchenChoice&) const = default;
};

// The editor of a category's or a subcategory's name and kitchen: its start
// values, the kitchen choice and the request its Save sends. A kitchen id the
// kitchens do not list is kept, and sent back, until another is chosen.
class RoutingEditorState {
public:
    // `category`: the category to edit, none for a new one. A new or
    // unassigned category starts at the first kitchen.
    static RoutingEditorState forCategory(
        const CatalogueSettingsData& data, const ManagedCatalogCategory* category);
    // `subcategory` of `category`, none for a new one; a new one inherits.
    static RoutingEditorState forSubcategory(const AppTranslations& texts, const CatalogueSettingsData& data,
        const ManagedCatalogCategory& category, const ManagedCatalogSubcategory* subcategory);

    bool isSubcategory() const { return categoryId_.has_value(); }
    bool isNew() const { return !id_.has_value(); }

    QString name;
    const std::optional<QString>& kitchenId() const { return kitchenId_; }
    const QList<RoutingKitchenChoice>& choices() const { return choices_; }
    // The entry of the kitchen id; -1 for an id no entry has.
    int chosenIndex() const;
    void choose(int index);

    // saveCategory or saveSubcategory with the trimmed name.
    QCoro::Task<> save(std::shared_ptr<CatalogueSettingsRepository> repository) const;

private:
    RoutingEditorState() = default;

    std::optional<QString> categoryId_; // a subcategory's category
    std::optional<QString> id_;
    bool isActive_ = true;
    std::optional<QString> kitchenId_;
    QList<RoutingKitchenChoice> choices_;
};

} // namespace dovrenta
