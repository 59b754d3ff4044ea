/*
 * Turns the stored categories, subcategories and kitchens into display texts and into the state of
 * one editor. An editor starts in forCategory() or forSubcategory(), which copy what they need, so
 * it does not depend on the settings data afterwards. The view then edits the name and calls
 * choose(), and save() sends the result. Whether a category id was stored at the start decides
 * which of the two requests that is.
 */
#include "features/catalogue/presentation/category_routing.h"

#include "core/localization/app_translations.h"
#include "features/catalogue/data/catalogue_settings_repository.h"

namespace dovrenta {

namespace {

QList<RoutingKitchenChoice> kitchenChoices(const CatalogueSettingsData& data)
{
    QList<RoutingKitchenChoice> choices;
    for (const ManagedKitchen& kitchen : data.kitchens) {
        // The kitchens keep their stored order, so an entry's index is the kitchen's index; a
        // subcategory's list is shifted by one for its inherit entry.
        choices.append({ kitchen.label, kitchen.id });
    }
    return choices;
}

} // namespace

QString routingKitchenText(
    const AppTranslations& texts, const CatalogueSettingsData& data, const std::optional<QString>& kitchenId)
{
    const ManagedKitchen* kitchen = data.kitchen(kitchenId);
    return kitchen ? kitchen->label
                   : texts.t("settings.routing.kitchen_not_assigned", "Kitchen not assigned");
}

QString routingSubcategoryKitchenText(const AppTranslations& texts, const CatalogueSettingsData& data,
    const ManagedCatalogCategory& category, const ManagedCatalogSubcategory& subcategory)
{
    if (subcategory.kitchenId) {
        return routingKitchenText(texts, data, subcategory.kitchenId);
    }
    // The category's text is resolved in the same way, so a category without a kitchen gives
    // "Inherits Kitchen not assigned".
    return texts.t("settings.routing.inherits", "Inherits {kitchen}")
        .replace(QStringLiteral("{kitchen}"), routingKitchenText(texts, data, category.kitchenId));
}

const ManagedCatalogCategory* routingCategory(
    const CatalogueSettingsData& data, const std::optional<QString>& id)
{
    if (!id) {
        return nullptr;
    }
    for (const ManagedCatalogCategory& category : data.categories) {
        if (category.id == *id) {
            // The pointer refers into data.categories: it is valid only while that data lives and
            // its list is unchanged.
            return &category;
        }
    }
    return nullptr;
}

RoutingEditorState RoutingEditorState::forCategory(
    const CatalogueSettingsData& data, const ManagedCatalogCategory* category)
{
    RoutingEditorState state;
    state.choices_ = kitchenChoices(data);
    if (category) {
        state.id_ = category->id;
        state.name = category->name;
        state.isActive_ = category->isActive;
        state.kitchenId_ = category->kitchenId;
    }
    // This start value is what save() sends if the user picks nothing. Without kitchens the id
    // stays empty.
    if (!state.kitchenId_ && !data.kitchens.isEmpty()) {
        state.kitchenId_ = data.kitchens.first().id;
    }
    return state;
}

RoutingEditorState RoutingEditorState::forSubcategory(const AppTranslations& texts,
    const CatalogueSettingsData& data, const ManagedCatalogCategory& category,
    const ManagedCatalogSubcategory* subcategory)
{
    RoutingEditorState state;
    state.categoryId_ = category.id;
    state.choices_ = kitchenChoices(data);
    // The entry without an id comes first, so a subcategory with no kitchen of its own matches
    // index 0 in chosenIndex().
    state.choices_.prepend({ texts.t("settings.routing.inherit", "Inherit category kitchen"), std::nullopt });
    if (subcategory) {
        state.id_ = subcategory->id;
        state.name = subcategory->name;
        state.isActive_ = subcategory->isActive;
        state.kitchenId_ = subcategory->kitchenId;
    }
    return state;
}

int RoutingEditorState::chosenIndex() const
{
    for (qsizetype index = 0; index < choices_.size(); ++index) {
        if (choices_[index].kitchenId == kitchenId_) {
            return int(index);
        }
    }
    return -1;
}

void RoutingEditorState::choose(int index)
{
    // An index outside the list, such as the -1 a combo box reports for no selection, leaves the
    // kept id untouched.
    if (index >= 0 && index < choices_.size()) {
        kitchenId_ = choices_[index].kitchenId;
    }
}

QCoro::Task<> RoutingEditorState::save(std::shared_ptr<CatalogueSettingsRepository> repository) const
{
    // The arguments are copied before the first suspension; the repository
    // lives in this frame until the request ends.
    auto saving = categoryId_
        ? repository->saveSubcategory(*categoryId_, id_, name.trimmed(), kitchenId_, isActive_)
        : repository->saveCategory(id_, name.trimmed(), kitchenId_, isActive_);
    co_await std::move(saving);
}

} // namespace dovrenta
