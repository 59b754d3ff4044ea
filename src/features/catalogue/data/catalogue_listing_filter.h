#pragma once

#include "features/catalogue/data/catalog_models.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace dovrenta {

enum class CatalogueAvailabilityFilter { all, available, unavailable };
enum class CatalogueImageFilter { all, withImage, withoutImage };
enum class CataloguePortionFilter { all, single, multiple };
enum class CatalogueSort {
    menuOrder,
    nameAscending,
    nameDescending,
    category,
    priceAscending,
    priceDescending,
    availability
};

inline constexpr CatalogueSort allCatalogueSorts[] = { CatalogueSort::menuOrder, CatalogueSort::nameAscending,
    CatalogueSort::nameDescending, CatalogueSort::category, CatalogueSort::priceAscending,
    CatalogueSort::priceDescending, CatalogueSort::availability };

// An item of the listing with the category of the section it came from.
struct CatalogueProductEntry {
    CatalogItem item;
    CatalogCategory category;
};

// The whole state of the catalogue listing, kept in the query of its route
// so that the address restores it: search text, filters and sort.
struct CatalogueListingFilter {
    QString query;
    std::optional<QString> categoryId;
    std::optional<FoodType> foodType;
    CatalogueAvailabilityFilter availability = CatalogueAvailabilityFilter::all;
    CatalogueImageFilter image = CatalogueImageFilter::all;
    CataloguePortionFilter portions = CataloguePortionFilter::all;
    std::optional<double> minPrice;
    std::optional<double> maxPrice;
    CatalogueSort sort = CatalogueSort::menuOrder;

    // Never fails: a parameter that cannot be read takes its default.
    static CatalogueListingFilter fromQuery(const QMap<QString, QString>& parameters);
    // Only the parameters that differ from the defaults.
    QMap<QString, QString> toQueryParameters() const;

    // Search text and sort kept, every filter back to its default.
    CatalogueListingFilter clearFilters() const;
    // How many of the seven filters are set (0 to 7).
    int activeFilterCount() const;

    bool operator==(const CatalogueListingFilter&) const = default;
};

// The name a sort carries in the address ("menuOrder", "priceAscending").
QString catalogueSortName(CatalogueSort sort);

// A price bound as the address and the filter sheet write it: 250, not
// 250.0; 12.5 as the shortest text that reads back the same.
QString priceBoundText(double bound);
// A bound typed or read from the address: a finite decimal of at least 0.
std::optional<double> readPriceBound(const QString& text);

// Every item of every section that passes the filter, in the filter's order.
QList<CatalogueProductEntry> catalogueProductEntries(
    const QList<CatalogSection>& sections, const CatalogueListingFilter& filter);

} // namespace dovrenta
