#pragma once

#include "features/catalogue/data/catalogue_listing_filter.h"

#include <QString>

namespace dovrenta {

class AppTranslations;

// The texts the catalogue screens share.
namespace catalogue_texts {

// "Veg", "Non-veg", ... under "food_type." and the label's key.
QString foodType(const AppTranslations& texts, FoodType type);
// "<dish> has no usable price: set its price in Catalogue."
QString unusablePrice(const AppTranslations& texts, const QString& dish);
// The active portions, at most three, each as its name and its price: "Full ₹240, Half ₹140".
QString portionSummary(const AppTranslations& texts, const CatalogItem& item);
QString sort(const AppTranslations& texts, CatalogueSort sort);
QString availability(const AppTranslations& texts, bool available);

} // namespace catalogue_texts
} // namespace dovrenta
