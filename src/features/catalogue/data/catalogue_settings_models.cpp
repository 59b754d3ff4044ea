/*
 * Turns the service's JSON for kitchens, categories and subcategories into plain values for the
 * routing settings. Reading is lenient, with a default for a missing or odd field; the one
 * exception is a subcategory list of the wrong type, which throws. Categories read their
 * subcategories in turn, and the combined data resolves a kitchen id to its record.
 */
#include "features/catalogue/data/catalogue_settings_models.h"

#include <stdexcept>

namespace dovrenta {

namespace {

// Absent or null reads as true, anything but the literal false too.
bool unlessFalse(const Json& object, std::string_view key)
{
    const Json* value = json::find(object, key);
    return value == nullptr || !value->is_boolean() || value->get<bool>();
}

// An id sent as a number is accepted too: 7 becomes the text "7". Absent and null both give none.
std::optional<QString> optionalId(const Json& object, std::string_view key)
{
    if (const Json* value = json::present(object, key)) {
        return json::textForm(*value);
    }
    return std::nullopt;
}

// A whole number, from a number without fraction or a text of digits.
std::optional<qint64> wholeNumber(const Json* value)
{
    if (value == nullptr || value->is_null() || value->is_boolean()) {
        return std::nullopt;
    }
    bool ok = false;
    // The text "3" and the number 3 both give 3. A text such as "2.5", or a value beyond 64 bits,
    // fails the conversion and gives none.
    const qint64 number = json::textForm(*value).trimmed().toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

ManagedKitchen ManagedKitchen::fromJson(const Json& value)
{
    ManagedKitchen kitchen;
    kitchen.id = json::readText(value, "id");
    kitchen.name = json::readText(value, "name");
    // The name must be read first, as it is the fallback.
    kitchen.label = json::readText(value, "label", kitchen.name);
    // Flags that default to off need a true value, while those that default to on go through
    // unlessFalse.
    kitchen.isDefault = json::isTrue(json::find(value, "is_default"));
    kitchen.isActive = unlessFalse(value, "is_active");
    kitchen.isAcceptingOrders = unlessFalse(value, "is_accepting_orders");
    kitchen.useDefaultPrinter = unlessFalse(value, "use_default_printer");
    kitchen.autoPrintKot = json::isTrue(json::find(value, "auto_print_kot"));
    kitchen.printCopies = wholeNumber(json::find(value, "print_copies")).value_or(1);
    return kitchen;
}

ManagedCatalogSubcategory ManagedCatalogSubcategory::fromJson(const Json& value)
{
    return { json::readText(value, "id"), json::readText(value, "name"), unlessFalse(value, "is_active"),
        optionalId(value, "kitchen_id") };
}

ManagedCatalogCategory ManagedCatalogCategory::fromJson(const Json& value)
{
    ManagedCatalogCategory category { json::readText(value, "id"), json::readText(value, "name"),
        unlessFalse(value, "is_active"), optionalId(value, "kitchen_id"), {} };
    if (const Json* subcategories = json::present(value, "subcategories")) {
        if (!subcategories->is_array()) {
            throw std::invalid_argument("subcategories is not a list");
        }
        for (const Json& subcategory : *subcategories) {
            category.subcategories.append(ManagedCatalogSubcategory::fromJson(subcategory));
        }
    }
    return category;
}

// The pointer leads into this object's own list, so it is valid only as long as the object lives
// and its kitchens stay unchanged.
const ManagedKitchen* CatalogueSettingsData::kitchen(const std::optional<QString>& id) const
{
    if (!id) {
        return nullptr;
    }
    for (const ManagedKitchen& kitchen : kitchens) {
        if (kitchen.id == *id) {
            return &kitchen;
        }
    }
    return nullptr;
}

} // namespace dovrenta
