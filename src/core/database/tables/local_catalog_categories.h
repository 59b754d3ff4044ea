#pragma once

#include "core/database/sql/column.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <tuple>

namespace dovrenta {

struct LocalCatalogCategories;
struct LocalCatalogCategoriesCompanion;

// One row of local_catalog_categories.
struct LocalCatalogCategory {
    using Table = LocalCatalogCategories;
    using Companion = LocalCatalogCategoriesCompanion;

    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    std::optional<QString> kitchenId;
    bool isActive {};
    qint64 sortOrder {};
    QDateTime updatedAt;

    bool operator==(const LocalCatalogCategory&) const = default;
};

// The columns of a local_catalog_categories row to insert or update: each present or absent.
struct LocalCatalogCategoriesCompanion {
    using Table = LocalCatalogCategories;
    using Row = LocalCatalogCategory;

    sql::Value<QString> id;
    sql::Value<QString> name;
    sql::Value<std::optional<QString>> description;
    sql::Value<std::optional<QString>> imageUrl;
    sql::Value<std::optional<QString>> kitchenId;
    sql::Value<bool> isActive;
    sql::Value<qint64> sortOrder;
    sql::Value<QDateTime> updatedAt;
    sql::Value<qint64> rowid;

    // The NOT NULL columns without a default; every other column is absent.
    static LocalCatalogCategoriesCompanion insert(QString id, QString name, QDateTime updatedAt)
    {
        LocalCatalogCategoriesCompanion companion;
        companion.id = std::move(id);
        companion.name = std::move(name);
        companion.updatedAt = std::move(updatedAt);
        return companion;
    }

    bool operator==(const LocalCatalogCategoriesCompanion&) const = default;
};

// The menu's categories.
struct LocalCatalogCategories {
    using Row = LocalCatalogCategory;
    using Companion = LocalCatalogCategoriesCompanion;

    static constexpr std::string_view tableName = "local_catalog_categories";
    static constexpr std::string_view rowName = "LocalCatalogCategory";
    static constexpr std::string_view companionName = "LocalCatalogCategoriesCompanion";
    static constexpr std::string_view primaryKey = "id";

    static constexpr auto id
        = sql::column("id", &LocalCatalogCategory::id, &LocalCatalogCategoriesCompanion::id);
    static constexpr auto name
        = sql::column("name", &LocalCatalogCategory::name, &LocalCatalogCategoriesCompanion::name);
    static constexpr auto description = sql::column(
        "description", &LocalCatalogCategory::description, &LocalCatalogCategoriesCompanion::description);
    static constexpr auto imageUrl = sql::column(
        "image_url", &LocalCatalogCategory::imageUrl, &LocalCatalogCategoriesCompanion::imageUrl);
    static constexpr auto kitchenId = sql::column(
        "kitchen_id", &LocalCatalogCategory::kitchenId, &LocalCatalogCategoriesCompanion::kitchenId);
    static constexpr auto isActive = sql::column(
        "is_active", &LocalCatalogCategory::isActive, &LocalCatalogCategoriesCompanion::isActive, "1");
    static constexpr auto sortOrder = sql::column(
        "sort_order", &LocalCatalogCategory::sortOrder, &LocalCatalogCategoriesCompanion::sortOrder, "0");
    static constexpr auto updatedAt = sql::column(
        "updated_at", &LocalCatalogCategory::updatedAt, &LocalCatalogCategoriesCompanion::updatedAt);

    static constexpr auto columns
        = std::tuple { id, name, description, imageUrl, kitchenId, isActive, sortOrder, updatedAt };
};

} // namespace dovrenta
