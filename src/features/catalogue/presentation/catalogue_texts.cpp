/*
 * Turns catalogue values into display text for the language of the translations passed in. The
 * functions are independent of one another and keep no state, so callers ask again when the
 * language changes.
 */
#include "features/catalogue/presentation/catalogue_texts.h"

#include "core/localization/app_translations.h"
#include "core/localization/money_text.h"
#include "shared/widgets/label_translation.h"

namespace dovrenta::catalogue_texts {

QString foodType(const AppTranslations& texts, FoodType type)
{
    return translatedLabel(texts, QStringLiteral("food_type"), foodTypeLabel(type));
}

QString unusablePrice(const AppTranslations& texts, const QString& dish)
{
    // The name goes in after translation, so a translated sentence can place {dish} wherever its
    // grammar needs it.
    return texts.t("catalogue.price.unusable", "{dish} has no usable price: set its price in Catalogue.")
        .replace(QStringLiteral("{dish}"), dish);
}

QString portionSummary(const AppTranslations& texts, const CatalogItem& item)
{
    QStringList parts;
    // Takes the first three active portions at most: with five, the last two are left out without
    // any mark, and with none the result is an empty string.
    for (const CatalogItemPortion& portion : item.activePortions().mid(0, 3)) {
        parts.append(portion.name + u' ' + catalogPriceText(texts, portion.price));
    }
    return parts.join(QStringLiteral(", "));
}

QString sort(const AppTranslations& texts, CatalogueSort sort)
{
    switch (sort) {
    case CatalogueSort::menuOrder:
        return texts.t("catalogue.sort.menu_order", "Menu order");
    case CatalogueSort::nameAscending:
        return texts.t("catalogue.sort.name_asc", "Name A-Z");
    case CatalogueSort::nameDescending:
        return texts.t("catalogue.sort.name_desc", "Name Z-A");
    case CatalogueSort::category:
        return texts.t("catalogue.sort.category", "Category");
    case CatalogueSort::priceAscending:
        return texts.t("catalogue.sort.price_asc", "Price low-high");
    case CatalogueSort::priceDescending:
        return texts.t("catalogue.sort.price_desc", "Price high-low");
    case CatalogueSort::availability:
        return texts.t("catalogue.sort.availability", "Availability");
    }
    // Reached only by a value without a case above. As the switch has no default, compilers that
    // check enum switches can report a newly added sort.
    return {};
}

QString availability(const AppTranslations& texts, bool available)
{
    return available ? texts.t("common.available", "Available")
                     : texts.t("common.unavailable", "Unavailable");
}

} // namespace dovrenta::catalogue_texts
