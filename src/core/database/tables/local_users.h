/*
 * Describes one SQL table through three types: a plain row, a companion in which each column can
 * be left out of a write, and a table type that ties the two together. Each column constant pairs
 * an SQL name with a pointer to the row member and one to the companion member, and the tuple of
 * these constants lists the columns in row order. A new column therefore needs a row field, a
 * companion field, a constant and a tuple entry, plus a parameter of insert() if it is neither
 * nullable nor given a default.
 */
#pragma once

#include "core/database/sql/column.h"

#include <QString>

#include <optional>
#include <string_view>
#include <tuple>

namespace dovrenta {

// Declared ahead because the row names both types in its aliases before either is defined.
struct LocalUsers;
struct LocalUsersCompanion;

// One row of local_users.
struct LocalUser {
    using Table = LocalUsers;
    using Companion = LocalUsersCompanion;

    QString id;
    QString name;
    QString mobileNumber;
    QString role;
    // A default-constructed row is inactive, whereas the column below carries "1", so a row built
    // in memory and one filled in by the database differ here.
    bool isActive {};
    qint64 assignedOrders {};
    qint64 deliveredOrders {};
    double cashCollected {};
    double expenses {};
    std::optional<QString> upiId;
    std::optional<QString> upiPayeeName;

    // Compares member by member, the two double amounts exactly, so sums that differ only by
    // rounding make rows unequal.
    bool operator==(const LocalUser&) const = default;
};

// The columns of a local_users row to insert or update: each present or absent.
struct LocalUsersCompanion {
    using Table = LocalUsers;
    using Row = LocalUser;

    sql::Value<QString> id;
    sql::Value<QString> name;
    sql::Value<QString> mobileNumber;
    sql::Value<QString> role;
    sql::Value<bool> isActive;
    sql::Value<qint64> assignedOrders;
    sql::Value<qint64> deliveredOrders;
    sql::Value<double> cashCollected;
    sql::Value<double> expenses;
    // Two levels of emptiness: an absent Value leaves the column out of the write, while a present
    // Value holding nullopt stands for NULL.
    sql::Value<std::optional<QString>> upiId;
    sql::Value<std::optional<QString>> upiPayeeName;
    // Has no counterpart in the row or in the columns tuple, so code that walks the tuple does not
    // meet it.
    sql::Value<qint64> rowid;

    // The NOT NULL columns without a default; every other column is absent.
    static LocalUsersCompanion insert(QString id, QString name, QString mobileNumber, QString role)
    {
        LocalUsersCompanion companion;
        companion.id = std::move(id);
        companion.name = std::move(name);
        companion.mobileNumber = std::move(mobileNumber);
        companion.role = std::move(role);
        return companion;
    }

    bool operator==(const LocalUsersCompanion&) const = default;
};

// The staff of the three staff directories (delivery agents, admins, receptionists).
struct LocalUsers {
    using Row = LocalUser;
    using Companion = LocalUsersCompanion;

    static constexpr std::string_view tableName = "local_users";
    static constexpr std::string_view rowName = "LocalUser";
    static constexpr std::string_view companionName = "LocalUsersCompanion";
    static constexpr std::string_view primaryKey = "id";

    static constexpr auto id = sql::column("id", &LocalUser::id, &LocalUsersCompanion::id);
    static constexpr auto name = sql::column("name", &LocalUser::name, &LocalUsersCompanion::name);
    static constexpr auto mobileNumber
        = sql::column("mobile_number", &LocalUser::mobileNumber, &LocalUsersCompanion::mobileNumber);
    static constexpr auto role = sql::column("role", &LocalUser::role, &LocalUsersCompanion::role);
    // The default is SQL text, not a C++ value. The five columns that have one are the
    // non-optional ones insert() leaves absent.
    static constexpr auto isActive
        = sql::column("is_active", &LocalUser::isActive, &LocalUsersCompanion::isActive, "1");
    static constexpr auto assignedOrders = sql::column(
        "assigned_orders", &LocalUser::assignedOrders, &LocalUsersCompanion::assignedOrders, "0");
    static constexpr auto deliveredOrders = sql::column(
        "delivered_orders", &LocalUser::deliveredOrders, &LocalUsersCompanion::deliveredOrders, "0");
    static constexpr auto cashCollected = sql::column(
        "cash_collected", &LocalUser::cashCollected, &LocalUsersCompanion::cashCollected, "0.0");
    static constexpr auto expenses
        = sql::column("expenses", &LocalUser::expenses, &LocalUsersCompanion::expenses, "0.0");
    static constexpr auto upiId = sql::column("upi_id", &LocalUser::upiId, &LocalUsersCompanion::upiId);
    static constexpr auto upiPayeeName
        = sql::column("upi_payee_name", &LocalUser::upiPayeeName, &LocalUsersCompanion::upiPayeeName);

    // Must follow the constants it copies, since a constexpr initialiser can use only members
    // already declared.
    static constexpr auto columns = std::tuple { id, name, mobileNumber, role, isActive, assignedOrders,
        deliveredOrders, cashCollected, expenses, upiId, upiPayeeName };
};

} // namespace dovrenta
