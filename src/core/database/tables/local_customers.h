#pragma once

#include "core/database/sql/column.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <tuple>

namespace dovrenta {

struct LocalCustomers;
struct LocalCustomersCompanion;

// One row of local_customers.
struct LocalCustomer {
    using Table = LocalCustomers;
    using Companion = LocalCustomersCompanion;

    QString id;
    QString name;
    QString mobileNumber;
    bool isActive {};
    std::optional<QString> notes;
    QDateTime updatedAt;

    bool operator==(const LocalCustomer&) const = default;
};

// The columns of a local_customers row to insert or update: each present or absent.
struct LocalCustomersCompanion {
    using Table = LocalCustomers;
    using Row = LocalCustomer;

    sql::Value<QString> id;
    sql::Value<QString> name;
    sql::Value<QString> mobileNumber;
    sql::Value<bool> isActive;
    sql::Value<std::optional<QString>> notes;
    sql::Value<QDateTime> updatedAt;
    sql::Value<qint64> rowid;

    // The NOT NULL columns without a default; every other column is absent.
    static LocalCustomersCompanion insert(QString id, QString name, QString mobileNumber, QDateTime updatedAt)
    {
        LocalCustomersCompanion companion;
        companion.id = std::move(id);
        companion.name = std::move(name);
        companion.mobileNumber = std::move(mobileNumber);
        companion.updatedAt = std::move(updatedAt);
        return companion;
    }

    bool operator==(const LocalCustomersCompanion&) const = default;
};

// The customers.
struct LocalCustomers {
    using Row = LocalCustomer;
    using Companion = LocalCustomersCompanion;

    static constexpr std::string_view tableName = "local_customers";
    static constexpr std::string_view rowName = "LocalCustomer";
    static constexpr std::string_view companionName = "LocalCustomersCompanion";
    static constexpr std::string_view primaryKey = "id";

    static constexpr auto id = sql::column("id", &LocalCustomer::id, &LocalCustomersCompanion::id);
    static constexpr auto name = sql::column("name", &LocalCustomer::name, &LocalCustomersCompanion::name);
    static constexpr auto mobileNumber
        = sql::column("mobile_number", &LocalCustomer::mobileNumber, &LocalCustomersCompanion::mobileNumber);
    static constexpr auto isActive
        = sql::column("is_active", &LocalCustomer::isActive, &LocalCustomersCompanion::isActive, "1");
    static constexpr auto notes
        = sql::column("notes", &LocalCustomer::notes, &LocalCustomersCompanion::notes);
    static constexpr auto updatedAt
        = sql::column("updated_at", &LocalCustomer::updatedAt, &LocalCustomersCompanion::updatedAt);

    static constexpr auto columns = std::tuple { id, name, mobileNumber, isActive, notes, updatedAt };
};

} // namespace dovrenta
