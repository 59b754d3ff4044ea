/*
 * Keeps an item form's values and the rules between them. A stored item enters through fill() and
 * a new one gets its start values from prepare(); the setters then apply edits, validate() names
 * the first problem and draft() builds what is saved. A base price edit is passed on to the
 * portions, and a portion edit ends in followDefaultPortion(), which writes basePrice_ directly.
 * Going through setBasePrice() there would send the copy back to the portions.
 */
#include "features/catalogue/presentation/item_form_state.h"

#include "core/utils/form_validators.h"
#include "features/catalogue/presentation/catalogue_widgets.h"

#include <QSet>

#include <algorithm>

namespace dovrenta {

// isEditing() reads itemId_, which is declared, and so initialised, before categoryId_; swapping
// the two members would break this. When editing, the passed category is dropped because fill()
// brings the stored one.
ItemFormState::ItemFormState(std::optional<QString> itemId, std::optional<QString> categoryId)
    : itemId_(std::move(itemId))
    , categoryId_(isEditing() ? std::nullopt : std::move(categoryId))
{ }

void ItemFormState::fill(const CatalogItem& item)
{
    // A second copy would overwrite what the user has typed since the first.
    if (filled_) {
        return;
    }
    filled_ = true;
    categoryId_ = item.categoryId;
    subcategoryId_ = item.subcategoryId;
    name = item.name;
    description = item.description.value_or(QString());
    imageAddress_ = item.imageUrl.value_or(QString());
    pickedImage_ = item.localImagePath.value_or(QString());
    basePrice_ = storedPriceText(item.price);
    foodType = item.foodType;
    isAvailable = item.isAvailable;
    ingredients_ = item.ingredients;
    portions_.replace(item.portions);
    // A stored item without portions gets one here, since validate() demands an active portion.
    // The base price must be set before this, because newPortionPrice() reads it.
    if (portions_.isEmpty()) {
        portions_.append(QStringLiteral("Full"), newPortionPrice());
    }
}

void ItemFormState::prepare(const QStringList& categoryIds)
{
    if (!categoryId_ && !categoryIds.isEmpty()) {
        categoryId_ = categoryIds.first();
    }
    // An edited item gets its portions from fill(). Repeated calls change nothing once a category
    // and a portion exist.
    if (!isEditing() && portions_.isEmpty()) {
        portions_.append(QStringLiteral("Full"), newPortionPrice());
    }
}

void ItemFormState::selectCategory(const QString& id)
{
    categoryId_ = id;
    // The old subcategory belongs to the previous category and must not be saved with the new one.
    // This also happens when the same category is selected again.
    subcategoryId_.reset();
}

void ItemFormState::setImageAddress(const QString& address)
{
    imageAddress_ = address;
    pickedImage_.clear();
}

void ItemFormState::removeImage()
{
    imageAddress_.clear();
    pickedImage_.clear();
}

void ItemFormState::setBasePrice(const QString& text)
{
    basePrice_ = text;
    portions_.followBasePrice(text);
}

bool ItemFormState::addIngredients(const QStringList& candidates)
{
    // Works on a copy so that the result can be compared at the end. With "Onion" present, the
    // candidates " onion ", "Salt", "" and "salt" add only "Salt": the first spelling stays and
    // the call returns true.
    QStringList next = ingredients_;
    QSet<QString> seen;
    for (const QString& tag : next) {
        seen.insert(tag.toLower());
    }
    for (const QString& candidate : candidates) {
        const QString tag = candidate.trimmed();
        if (tag.isEmpty() || seen.contains(tag.toLower())) {
            continue;
        }
        next.append(tag);
        seen.insert(tag.toLower());
    }
    if (next == ingredients_) {
        return false;
    }
    ingredients_ = next;
    return true;
}

QString ItemFormState::ingredientTextChanged(const QString& text)
{
    if (!text.contains(u',')) {
        return text;
    }
    // The text after the last comma is added too: pasting "Onion, Salt" gives both tags at once.
    // Blank pieces, as from "Onion,", are skipped by addIngredients().
    addIngredients(text.split(u','));
    return {};
}

void ItemFormState::removeIngredient(const QString& tag)
{
    ingredients_.removeAll(tag);
}

QString ItemFormState::newPortionPrice() const
{
    const QString price = basePrice_.trimmed();
    return price.isEmpty() ? QStringLiteral("0") : price;
}

void ItemFormState::followDefaultPortion()
{
    // Without a default price the base price keeps its last text.
    if (const auto price = portions_.defaultPriceText()) {
        basePrice_ = *price;
    }
}

void ItemFormState::addPortion()
{
    portions_.append(portions_.suggestedName(), newPortionPrice());
    followDefaultPortion();
}

void ItemFormState::removePortion(qsizetype position)
{
    portions_.remove(position);
    followDefaultPortion();
}

void ItemFormState::setDefaultPortion(qsizetype position)
{
    portions_.setDefault(position);
    followDefaultPortion();
}

void ItemFormState::portionChanged()
{
    // The default is settled first, because the base price is copied from whichever portion is the
    // default afterwards.
    portions_.ensureActiveDefault();
    followDefaultPortion();
}

void ItemFormState::setPortionName(qsizetype position, const QString& name)
{
    portions_.setName(position, name);
    portionChanged();
}

void ItemFormState::setPortionPrice(qsizetype position, const QString& price)
{
    portions_.setPrice(position, price);
    portionChanged();
}

void ItemFormState::setPortionActive(qsizetype position, bool active)
{
    portions_.setActive(position, active);
    portionChanged();
}

std::optional<ItemFormProblem> ItemFormState::validate() const
{
    if (!categoryId_) {
        return ItemFormProblem::noCategory;
    }
    if (FormValidators::requiredText(name, QString())) {
        return ItemFormProblem::noName;
    }
    if (!positivePaise(basePrice_)) {
        return ItemFormProblem::invalidPrice;
    }
    // Portions are checked one after the other, name before price: if the first has a bad price
    // and the second no name, portionWithoutPrice is reported.
    for (const PortionDraft& draft : portions_.drafts()) {
        if (draft.name.trimmed().isEmpty()) {
            return ItemFormProblem::portionWithoutName;
        }
        if (!positivePaise(draft.price.trimmed())) {
            return ItemFormProblem::portionWithoutPrice;
        }
    }
    const QList<CatalogItemPortion> saved = portions_.catalogPortions();
    // Checks the same list that draft() saves. An empty list counts as having no active portion,
    // because none_of is true for it.
    if (std::none_of(saved.cbegin(), saved.cend(),
            [](const CatalogItemPortion& portion) { return portion.isActive; })) {
        return ItemFormProblem::noActivePortion;
    }
    return std::nullopt;
}

ItemDraft ItemFormState::draft() const
{
    ItemDraft draft;
    draft.id = itemId_;
    draft.categoryId = categoryId_.value_or(QString());
    draft.subcategoryId = subcategoryId_;
    draft.name = name.trimmed();
    draft.description = catalogue_widgets::emptyToNull(description);
    draft.imageUrl = catalogue_widgets::emptyToNull(imageAddress_);
    draft.localImagePath = catalogue_widgets::emptyToNull(pickedImage_);
    // The price is parsed as whole paise and divided only here, so 24050 paise become 240.5. The
    // fallbacks to 0 and to an empty category apply only to a form that validate() rejects.
    draft.price = double(positivePaise(basePrice_).value_or(0)) / 100;
    draft.portions = portions_.catalogPortions();
    draft.foodType = foodType;
    draft.ingredients = ingredients_;
    draft.isAvailable = isAvailable;
    return draft;
}

} // namespace dovrenta
