#pragma once

#include "core/utils/json.h"
#include "features/auth/data/app_role.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dovrenta {

// The signed-in user as the service describes it, and the one place that
// decides what the user may do.
struct AppUser {
    QString id;
    QString name;
    QString mobileNumber;
    AppRole role = AppRole::deliveryAgent;
    bool isActive = true;
    QStringList roleSlugs;
    QStringList permissions;
    // Whether the record carried a "permissions" key at all; if it did, that
    // list (even empty) is exactly what the user holds.
    bool hasPermissionList = false;
    std::optional<QString> employeeCode;
    std::optional<QString> upiId;
    std::optional<QString> upiPayeeName;

    // Never fails; every key is optional.
    static AppUser fromJson(const Json& object);
    // Writes the resolved role slugs and permissions, so that a user read back
    // keeps exactly the permissions it had.
    Json toJson() const;

    // roleSlugs, then the slug of `role` when it is not among them.
    QStringList effectiveRoleSlugs() const;
    // All 51 keys for a super admin; else the record's list; else the union
    // of the role slugs' built-in defaults.
    QStringList effectivePermissions() const;

    bool hasPermission(const QString& key) const;
    // True for a super admin even for an empty list; otherwise an empty list is false.
    bool hasAnyPermission(const QStringList& keys) const;
    bool hasRole(AppRole role) const;
    // Holds any role but delivery agent.
    bool isBackOffice() const;
    bool isDeliveryOnly() const;

    bool operator==(const AppUser&) const = default;
};

} // namespace dovrenta
