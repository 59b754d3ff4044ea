#pragma once

#include "core/database/sql/column.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <tuple>

namespace dovrenta {

struct LocalCustomerLocations;
struct LocalCustomerLocationsCompanion;

// One row of local_customer_locations.
struct LocalCustomerLocation {
    using Table = LocalCustomerLocations;
    using Companion = LocalCustomerLocationsCompanion;

    QString id;
    QString customerId;
    QString label;
    QString address;
    bool isDefault {};
    std::optional<QString> googleMapsLink;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QDateTime updatedAt;

    bool operator==(const LocalCustomerLocation&) const = default;
};

// The columns of a local_customer_locations row to insert or update: each present or absent.
struct LocalCustomerLocationsCompanion {
    using Table = LocalCustomerLocations;
    using Row = LocalCustomerLocation;

    sql::Value<QString> id;
    sql::Value<QString> customerId;
    sql::Value<QString> label;
    sql::Value<QString> address;
    sql::Value<bool> isDefault;
    sql::Value<std::optional<QString>> googleMapsLink;
    sql::Value<std::optional<double>> latitude;
    sql::Value<std::optional<double>> longitude;
    sql::Value<QDateTime> updatedAt;
    sql::Value<qint64> rowid;

    // The NOT NULL columns without a default; every other column is absent.
    static LocalCustomerLocationsCompanion insert(
        QString id, QString customerId, QString label, QString address, QDateTime updatedAt)
    {
        LocalCustomerLocationsCompanion companion;
        companion.id = std::move(id);
        companion.customerId = std::move(customerId);
        companion.label = std::move(label);
        companion.address = std::move(address);
        companion.updatedAt = std::move(updatedAt);
        return companion;
    }

    bool operator==(const LocalCustomerLocationsCompanion&) const = default;
};

// The customers' saved delivery locations.
struct LocalCustomerLocations {
    using Row = LocalCustomerLocation;
    using Companion = LocalCustomerLocationsCompanion;

    static constexpr std::string_view tableName = "local_customer_locations";
    static constexpr std::string_view rowName = "LocalCustomerLocation";
    static constexpr std::string_view companionName = "LocalCustomerLocationsCompanion";
    static constexpr std::string_view primaryKey = "id";

    static constexpr auto id
        = sql::column("id", &LocalCustomerLocation::id, &LocalCustomerLocationsCompanion::id);
    static constexpr auto customerId = sql::column(
        "customer_id", &LocalCustomerLocation::customerId, &LocalCustomerLocationsCompanion::customerId);
    static constexpr auto label
        = sql::column("label", &LocalCustomerLocation::label, &LocalCustomerLocationsCompanion::label);
    static constexpr auto address
        = sql::column("address", &LocalCustomerLocation::address, &LocalCustomerLocationsCompanion::address);
    static constexpr auto isDefault = sql::column(
        "is_default", &LocalCustomerLocation::isDefault, &LocalCustomerLocationsCompanion::isDefault, "0");
    static constexpr auto googleMapsLink = sql::column("google_maps_link",
        &LocalCustomerLocation::googleMapsLink, &LocalCustomerLocationsCompanion::googleMapsLink);
    static constexpr auto latitude = sql::column(
        "latitude", &LocalCustomerLocation::latitude, &LocalCustomerLocationsCompanion::latitude);
    static constexpr auto longitude = sql::column(
        "longitude", &LocalCustomerLocation::longitude, &LocalCustomerLocationsCompanion::longitude);
    static constexpr auto updatedAt = sql::column(
        "updated_at", &LocalCustomerLocation::updatedAt, &LocalCustomerLocationsCompanion::updatedAt);

    static constexpr auto columns = std::tuple { id, customerId, label, address, isDefault, googleMapsLink,
        latitude, longitude, updatedAt };
};

} // namespace dovrenta
