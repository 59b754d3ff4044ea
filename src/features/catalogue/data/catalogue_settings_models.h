#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace dovrenta {

// A preparation kitchen with its availability and printing policy, as the
// service keeps it. Anything that is not an object reads as an empty one.
struct ManagedKitchen {
    QString id;
    QString name;
    QString label; // the name when the service sends none
    bool isDefault = false;
    bool isActive = true;
    bool isAcceptingOrders = true;
    bool useDefaultPrinter = true;
    bool autoPrintKot = false;
    qint64 printCopies = 1; // as sent; 1 when absent or no whole number

    static ManagedKitchen fromJson(const Json& value);

    bool operator==(const ManagedKitchen&) const = default;
};

// A subcategory; without a kitchen id it is prepared in its category's kitchen.
struct ManagedCatalogSubcategory {
    QString id;
    QString name;
    bool isActive = true;
    std::optional<QString> kitchenId;

    static ManagedCatalogSubcategory fromJson(const Json& value);

    bool operator==(const ManagedCatalogSubcategory&) const = default;
};

// A menu category as the routing settings see it. A "subcategories" value
// that is present but no list throws std::invalid_argument.
struct ManagedCatalogCategory {
    QString id;
    QString name;
    bool isActive = true;
    std::optional<QString> kitchenId;
    QList<ManagedCatalogSubcategory> subcategories;

    static ManagedCatalogCategory fromJson(const Json& value);

    bool operator==(const ManagedCatalogCategory&) const = default;
};

// Both lists in the service's order.
struct CatalogueSettingsData {
    QList<ManagedCatalogCategory> categories;
    QList<ManagedKitchen> kitchens;

    // The first kitchen with that id; none for none or an unknown id.
    const ManagedKitchen* kitchen(const std::optional<QString>& id) const;

    bool operator==(const CatalogueSettingsData&) const = default;
};

} // namespace dovrenta
