#pragma once

#include "core/database/sql/column.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <tuple>

namespace dovrenta {

struct LocalPosDrafts;
struct LocalPosDraftsCompanion;

// One row of local_pos_drafts.
struct LocalPosDraft {
    using Table = LocalPosDrafts;
    using Companion = LocalPosDraftsCompanion;

    QString id;
    QString label;
    QString orderType;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> customerLocationId;
    std::optional<QString> deliveryAddress;
    std::optional<QString> diningAreaId;
    std::optional<QString> diningAreaName;
    std::optional<QString> diningTableId;
    std::optional<QString> diningTableName;
    std::optional<qint64> diningTableSeatCount;
    QString itemsJson;
    std::optional<QString> createdByUserId;
    std::optional<QString> createdByUserName;
    std::optional<QString> lastEditedByUserId;
    std::optional<QString> lastEditedByUserName;
    QString editorNamesJson;
    QString syncStatus;
    std::optional<QString> syncError;
    std::optional<QDateTime> lastSyncedAt;
    QDateTime createdAt;
    QDateTime updatedAt;

    bool operator==(const LocalPosDraft&) const = default;
};

// The columns of a local_pos_drafts row to insert or update: each present or absent.
struct LocalPosDraftsCompanion {
    using Table = LocalPosDrafts;
    using Row = LocalPosDraft;

    sql::Value<QString> id;
    sql::Value<QString> label;
    sql::Value<QString> orderType;
    sql::Value<std::optional<QString>> customerId;
    sql::Value<std::optional<QString>> customerName;
    sql::Value<std::optional<QString>> customerPhone;
    sql::Value<std::optional<QString>> customerLocationId;
    sql::Value<std::optional<QString>> deliveryAddress;
    sql::Value<std::optional<QString>> diningAreaId;
    sql::Value<std::optional<QString>> diningAreaName;
    sql::Value<std::optional<QString>> diningTableId;
    sql::Value<std::optional<QString>> diningTableName;
    sql::Value<std::optional<qint64>> diningTableSeatCount;
    sql::Value<QString> itemsJson;
    sql::Value<std::optional<QString>> createdByUserId;
    sql::Value<std::optional<QString>> createdByUserName;
    sql::Value<std::optional<QString>> lastEditedByUserId;
    sql::Value<std::optional<QString>> lastEditedByUserName;
    sql::Value<QString> editorNamesJson;
    sql::Value<QString> syncStatus;
    sql::Value<std::optional<QString>> syncError;
    sql::Value<std::optional<QDateTime>> lastSyncedAt;
    sql::Value<QDateTime> createdAt;
    sql::Value<QDateTime> updatedAt;
    sql::Value<qint64> rowid;

    // The NOT NULL columns without a default; every other column is absent.
    static LocalPosDraftsCompanion insert(QString id, QString label, QString orderType, QString itemsJson,
        QDateTime createdAt, QDateTime updatedAt)
    {
        LocalPosDraftsCompanion companion;
        companion.id = std::move(id);
        companion.label = std::move(label);
        companion.orderType = std::move(orderType);
        companion.itemsJson = std::move(itemsJson);
        companion.createdAt = std::move(createdAt);
        companion.updatedAt = std::move(updatedAt);
        return companion;
    }

    bool operator==(const LocalPosDraftsCompanion&) const = default;
};

// The carts saved as drafts at the point of sale, and how far each has reached the service.
struct LocalPosDrafts {
    using Row = LocalPosDraft;
    using Companion = LocalPosDraftsCompanion;

    static constexpr std::string_view tableName = "local_pos_drafts";
    static constexpr std::string_view rowName = "LocalPosDraft";
    static constexpr std::string_view companionName = "LocalPosDraftsCompanion";
    static constexpr std::string_view primaryKey = "id";

    static constexpr auto id = sql::column("id", &LocalPosDraft::id, &LocalPosDraftsCompanion::id);
    static constexpr auto label
        = sql::column("label", &LocalPosDraft::label, &LocalPosDraftsCompanion::label);
    static constexpr auto orderType
        = sql::column("order_type", &LocalPosDraft::orderType, &LocalPosDraftsCompanion::orderType);
    static constexpr auto customerId
        = sql::column("customer_id", &LocalPosDraft::customerId, &LocalPosDraftsCompanion::customerId);
    static constexpr auto customerName
        = sql::column("customer_name", &LocalPosDraft::customerName, &LocalPosDraftsCompanion::customerName);
    static constexpr auto customerPhone = sql::column(
        "customer_phone", &LocalPosDraft::customerPhone, &LocalPosDraftsCompanion::customerPhone);
    static constexpr auto customerLocationId = sql::column("customer_location_id",
        &LocalPosDraft::customerLocationId, &LocalPosDraftsCompanion::customerLocationId);
    static constexpr auto deliveryAddress = sql::column(
        "delivery_address", &LocalPosDraft::deliveryAddress, &LocalPosDraftsCompanion::deliveryAddress);
    static constexpr auto diningAreaId
        = sql::column("dining_area_id", &LocalPosDraft::diningAreaId, &LocalPosDraftsCompanion::diningAreaId);
    static constexpr auto diningAreaName = sql::column(
        "dining_area_name", &LocalPosDraft::diningAreaName, &LocalPosDraftsCompanion::diningAreaName);
    static constexpr auto diningTableId = sql::column(
        "dining_table_id", &LocalPosDraft::diningTableId, &LocalPosDraftsCompanion::diningTableId);
    static constexpr auto diningTableName = sql::column(
        "dining_table_name", &LocalPosDraft::diningTableName, &LocalPosDraftsCompanion::diningTableName);
    static constexpr auto diningTableSeatCount = sql::column("dining_table_seat_count",
        &LocalPosDraft::diningTableSeatCount, &LocalPosDraftsCompanion::diningTableSeatCount);
    static constexpr auto itemsJson
        = sql::column("items_json", &LocalPosDraft::itemsJson, &LocalPosDraftsCompanion::itemsJson);
    static constexpr auto createdByUserId = sql::column(
        "created_by_user_id", &LocalPosDraft::createdByUserId, &LocalPosDraftsCompanion::createdByUserId);
    static constexpr auto createdByUserName = sql::column("created_by_user_name",
        &LocalPosDraft::createdByUserName, &LocalPosDraftsCompanion::createdByUserName);
    static constexpr auto lastEditedByUserId = sql::column("last_edited_by_user_id",
        &LocalPosDraft::lastEditedByUserId, &LocalPosDraftsCompanion::lastEditedByUserId);
    static constexpr auto lastEditedByUserName = sql::column("last_edited_by_user_name",
        &LocalPosDraft::lastEditedByUserName, &LocalPosDraftsCompanion::lastEditedByUserName);
    static constexpr auto editorNamesJson = sql::column("editor_names_json", &LocalPosDraft::editorNamesJson,
        &LocalPosDraftsCompanion::editorNamesJson, "'[]'");
    static constexpr auto syncStatus = sql::column(
        "sync_status", &LocalPosDraft::syncStatus, &LocalPosDraftsCompanion::syncStatus, "'synced'");
    static constexpr auto syncError
        = sql::column("sync_error", &LocalPosDraft::syncError, &LocalPosDraftsCompanion::syncError);
    static constexpr auto lastSyncedAt
        = sql::column("last_synced_at", &LocalPosDraft::lastSyncedAt, &LocalPosDraftsCompanion::lastSyncedAt);
    static constexpr auto createdAt
        = sql::column("created_at", &LocalPosDraft::createdAt, &LocalPosDraftsCompanion::createdAt);
    static constexpr auto updatedAt
        = sql::column("updated_at", &LocalPosDraft::updatedAt, &LocalPosDraftsCompanion::updatedAt);

    static constexpr auto columns = std::tuple { id, label, orderType, customerId, customerName,
        customerPhone, customerLocationId, deliveryAddress, diningAreaId, diningAreaName, diningTableId,
        diningTableName, diningTableSeatCount, itemsJson, createdByUserId, createdByUserName,
        lastEditedByUserId, lastEditedByUserName, editorNamesJson, syncStatus, syncError, lastSyncedAt,
        createdAt, updatedAt };
};

} // namespace dovrenta
