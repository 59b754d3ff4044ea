/*
 * Describes the table of queued requests through a row, a companion for partial writes and a table
 * type whose constants link each SQL column to its member in both. A new entry starts from
 * insert(), which takes what identifies and describes the request and leaves the retry bookkeeping
 * absent. Later updates can set just the bookkeeping columns in a companion and leave the request
 * itself untouched.
 */
#pragma once

#include "core/database/sql/column.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <tuple>

namespace dovrenta {

// The row's aliases need these names before the definitions, which in turn need the complete row
// for their member pointers.
struct QueuedApiActions;
struct QueuedApiActionsCompanion;

// One row of queued_api_actions.
struct QueuedApiAction {
    using Table = QueuedApiActions;
    using Companion = QueuedApiActionsCompanion;

    QString id;
    QString method;
    QString path;
    QString bodyJson;
    qint64 retryCount {};
    // Empty in a row whose column is NULL, which is how an entry made by insert() starts, since
    // that leaves the column absent.
    std::optional<QString> lastError;
    QDateTime createdAt;
    std::optional<QDateTime> lastTriedAt;

    // QDateTime compares instants, so rows whose times are written in different zones can still be
    // equal.
    bool operator==(const QueuedApiAction&) const = default;
};

// The columns of a queued_api_actions row to insert or update: each present or absent.
struct QueuedApiActionsCompanion {
    using Table = QueuedApiActions;
    using Row = QueuedApiAction;

    sql::Value<QString> id;
    sql::Value<QString> method;
    sql::Value<QString> path;
    sql::Value<QString> bodyJson;
    sql::Value<qint64> retryCount;
    sql::Value<std::optional<QString>> lastError;
    sql::Value<QDateTime> createdAt;
    // Absent leaves the column out of the write; present but holding nullopt stands for NULL,
    // which clears an earlier time.
    sql::Value<std::optional<QDateTime>> lastTriedAt;
    sql::Value<qint64> rowid;

    // The NOT NULL columns without a default; every other column is absent.
    static QueuedApiActionsCompanion insert(
        QString id, QString method, QString path, QString bodyJson, QDateTime createdAt)
    {
        QueuedApiActionsCompanion companion;
        companion.id = std::move(id);
        companion.method = std::move(method);
        companion.path = std::move(path);
        companion.bodyJson = std::move(bodyJson);
        // The creation time comes from the caller because its column has no default, unlike the
        // retry count, which starts at 0 when absent.
        companion.createdAt = std::move(createdAt);
        return companion;
    }

    bool operator==(const QueuedApiActionsCompanion&) const = default;
};

// The API writes that could not reach the service, until the offline queue replays them.
struct QueuedApiActions {
    using Row = QueuedApiAction;
    using Companion = QueuedApiActionsCompanion;

    static constexpr std::string_view tableName = "queued_api_actions";
    static constexpr std::string_view rowName = "QueuedApiAction";
    static constexpr std::string_view companionName = "QueuedApiActionsCompanion";
    static constexpr std::string_view primaryKey = "id";

    static constexpr auto id = sql::column("id", &QueuedApiAction::id, &QueuedApiActionsCompanion::id);
    static constexpr auto method
        = sql::column("method", &QueuedApiAction::method, &QueuedApiActionsCompanion::method);
    static constexpr auto path
        = sql::column("path", &QueuedApiAction::path, &QueuedApiActionsCompanion::path);
    static constexpr auto bodyJson
        = sql::column("body_json", &QueuedApiAction::bodyJson, &QueuedApiActionsCompanion::bodyJson);
    // The only column here with a default, given as SQL text; the two optional columns can do
    // without one because they may be NULL.
    static constexpr auto retryCount = sql::column(
        "retry_count", &QueuedApiAction::retryCount, &QueuedApiActionsCompanion::retryCount, "0");
    static constexpr auto lastError
        = sql::column("last_error", &QueuedApiAction::lastError, &QueuedApiActionsCompanion::lastError);
    static constexpr auto createdAt
        = sql::column("created_at", &QueuedApiAction::createdAt, &QueuedApiActionsCompanion::createdAt);
    static constexpr auto lastTriedAt = sql::column(
        "last_tried_at", &QueuedApiAction::lastTriedAt, &QueuedApiActionsCompanion::lastTriedAt);

    // Holds the eight row columns in field order; the companion's rowid is not among them.
    static constexpr auto columns
        = std::tuple { id, method, path, bodyJson, retryCount, lastError, createdAt, lastTriedAt };
};

} // namespace dovrenta
