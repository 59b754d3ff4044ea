#pragma once

#include "features/catalogue/data/catalogue_repository.h"
#include "features/catalogue/presentation/portion_drafts.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta {

// The first fault of an item form, in the order the form checks them.
enum class ItemFormProblem {
    noCategory, // "Select a category."
    noName, // "<Item name> is required."
    invalidPrice, // "Enter a valid price."
    portionWithoutName, // "Enter a name for every portion."
    portionWithoutPrice, // "Enter a valid price for every portion."
    noActivePortion, // "Add at least one active portion."
};

// The input of the catalogue item form, without widgets: the texts, the
// ingredient tags, the portion drafts kept in step with the base price, the
// checks before a save and the draft that the repository saves. The setters
// stand for edits by the user; the base price and the default portion copy
// into each other only from such edits, never from their own copies.
class ItemFormState {
public:
    // `itemId`: the item to edit, none for a new one; `categoryId`: the
    // category selected from the start.
    ItemFormState(std::optional<QString> itemId, std::optional<QString> categoryId);

    const std::optional<QString>& itemId() const { return itemId_; }
    bool isEditing() const { return itemId_.has_value(); }
    bool isFilled() const { return filled_; }

    // Copies a stored item in, once; later calls do nothing.
    void fill(const CatalogItem& item);
    // Selects the first of `categoryIds` when none is selected, and gives a
    // new item its default portion "Full" at the base price when it has none.
    void prepare(const QStringList& categoryIds);

    const std::optional<QString>& categoryId() const { return categoryId_; }
    const std::optional<QString>& subcategoryId() const { return subcategoryId_; }
    // Selecting a category clears the subcategory.
    void selectCategory(const QString& id);
    void selectSubcategory(std::optional<QString> id) { subcategoryId_ = std::move(id); }

    QString name;
    QString description;
    FoodType foodType = FoodType::veg;
    bool isAvailable = true;

    // The item's picture: the web address the service keeps and, once a
    // picture was picked on this device, the path of its copy there, which is
    // saved locally beside the item and shown before the address. The service
    // takes addresses only: a picked picture keeps the address it replaced.
    const QString& imageAddress() const { return imageAddress_; }
    const QString& pickedImage() const { return pickedImage_; }
    bool hasImage() const { return !imageAddress_.trimmed().isEmpty() || !pickedImage_.isEmpty(); }
    // A typed address; forgets a picked picture.
    void setImageAddress(const QString& address);
    void setPickedImage(const QString& copyPath) { pickedImage_ = copyPath; }
    void removeImage();

    const QString& basePrice() const { return basePrice_; }
    void setBasePrice(const QString& text);

    // Tags, each once regardless of letter case, in the order added.
    const QStringList& ingredients() const { return ingredients_; }
    // Adds the trimmed candidates not present yet; true when the list changed.
    bool addIngredients(const QStringList& candidates);
    // The ingredient field's text after an edit: a text with a comma is split
    // and added, and the field is emptied. Gives the field's new text.
    QString ingredientTextChanged(const QString& text);
    void removeIngredient(const QString& tag);

    const PortionDrafts& portions() const { return portions_; }
    void addPortion();
    void removePortion(qsizetype position);
    void setDefaultPortion(qsizetype position);
    void setPortionName(qsizetype position, const QString& name);
    void setPortionPrice(qsizetype position, const QString& price);
    void setPortionActive(qsizetype position, bool active);

    std::optional<ItemFormProblem> validate() const;
    // What the repository saves; call only after validate() found nothing.
    ItemDraft draft() const;

private:
    // Blank base price: "0"; else the trimmed text as typed.
    QString newPortionPrice() const;
    void portionChanged();
    void followDefaultPortion();

    std::optional<QString> itemId_;
    std::optional<QString> categoryId_;
    std::optional<QString> subcategoryId_;
    QString imageAddress_;
    QString pickedImage_;
    QString basePrice_;
    QStringList ingredients_;
    PortionDrafts portions_;
    bool filled_ = false;
};

} // namespace dovrenta
