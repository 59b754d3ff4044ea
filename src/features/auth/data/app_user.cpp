/*
 * Reads a user leniently from JSON, resolves the roles and permissions it holds, and writes the
 * resolved form back. Apart from the super admin shortcut, permission questions go through
 * effectivePermissions, which falls back on effectiveRoleSlugs when the record brought no list.
 * Role questions compare slugs from effectiveRoleSlugs too. The super admin shortcut looks at
 * `role` alone, not at the slug list.
 */
#include "features/auth/data/app_user.h"

#include "features/auth/data/permission_keys.h"

#include <algorithm>

namespace dovrenta {

namespace {

// Trimmed texts of a list without blanks and repeats; anything but a list is empty.
QStringList stringList(const Json* value)
{
    // Keeps the order of first appearance: [" admin ", "", "admin"] gives one entry, "admin".
    QStringList result;
    if (value == nullptr || !value->is_array()) {
        return result;
    }
    for (const Json& element : *value) {
        const QString text = json::textForm(element).trimmed();
        if (!text.isEmpty() && !result.contains(text)) {
            result.append(text);
        }
    }
    return result;
}

// The role text is added as received, even when appRoleFromApi does not know it and `role` falls
// back to another value.
QStringList roleSlugsFromJson(const Json& object)
{
    QStringList slugs = stringList(json::find(object, "role_slugs"));
    const QString role = json::readText(object, "role");
    if (!role.isEmpty() && !slugs.contains(role)) {
        slugs.append(role);
    }
    return slugs;
}

} // namespace

AppUser AppUser::fromJson(const Json& object)
{
    // Only the JSON literal false makes a user inactive; an absent key, null or the text "false"
    // leaves the user active.
    const Json* active = json::find(object, "is_active");
    return AppUser {
        .id = json::readText(object, "id"),
        .name = json::readText(object, "name"),
        .mobileNumber = json::readText(object, "mobile_number"),
        .role = appRoleFromApi(json::readText(object, "role")),
        .isActive = !(active != nullptr && active->is_boolean() && !active->get<bool>()),
        .roleSlugs = roleSlugsFromJson(object),
        .permissions = stringList(json::find(object, "permissions")),
        .hasPermissionList = json::find(object, "permissions") != nullptr,
        .employeeCode = json::readTrimmedText(object, "employee_code"),
        .upiId = json::readTrimmedText(object, "upi_id"),
        .upiPayeeName = json::readTrimmedText(object, "upi_payee_name"),
    };
}

// The permissions key is written in every case, so a user who had no list reads back with
// hasPermissionList set and the role defaults of that moment as the list.
Json AppUser::toJson() const
{
    return Json {
        { "id", id.toStdString() },
        { "name", name.toStdString() },
        { "mobile_number", mobileNumber.toStdString() },
        { "role", appRoleSlug(role).toStdString() },
        { "role_slugs", json::textList(effectiveRoleSlugs()) },
        { "permissions", json::textList(effectivePermissions()) },
        { "employee_code", json::optionalText(employeeCode) },
        { "is_active", isActive },
        { "upi_id", json::optionalText(upiId) },
        { "upi_payee_name", json::optionalText(upiPayeeName) },
    };
}

QStringList AppUser::effectiveRoleSlugs() const
{
    QStringList slugs = roleSlugs;
    const QString primary = appRoleSlug(role);
    if (!slugs.contains(primary)) {
        slugs.append(primary);
    }
    return slugs;
}

QStringList AppUser::effectivePermissions() const
{
    // Comes before the record's list, so a shorter list sent for a super admin takes nothing away.
    if (role == AppRole::superAdmin) {
        return allPermissionKeys();
    }
    // An empty list that was sent returns here and gets no defaults. The second test covers a user
    // built in code with permissions but without the flag.
    if (hasPermissionList || !permissions.isEmpty()) {
        return permissions;
    }
    // Keys shared by several roles are added once: for a waiter who is also a chef,
    // "dashboard.view" comes from the first slug and is skipped for the second.
    QStringList defaults;
    for (const QString& slug : effectiveRoleSlugs()) {
        for (const QString& key : defaultPermissionsForRoleSlug(slug)) {
            if (!defaults.contains(key)) {
                defaults.append(key);
            }
        }
    }
    return defaults;
}

bool AppUser::hasPermission(const QString& key) const
{
    return role == AppRole::superAdmin || effectivePermissions().contains(key);
}

bool AppUser::hasAnyPermission(const QStringList& keys) const
{
    if (role == AppRole::superAdmin) {
        return true;
    }
    // Resolved once before the search, because each call may build the whole list again.
    const QStringList held = effectivePermissions();
    return std::any_of(keys.begin(), keys.end(), [&](const QString& key) { return held.contains(key); });
}

bool AppUser::hasRole(AppRole wanted) const
{
    return effectiveRoleSlugs().contains(appRoleSlug(wanted));
}

bool AppUser::isBackOffice() const
{
    const QString agent = appRoleSlug(AppRole::deliveryAgent);
    const QStringList slugs = effectiveRoleSlugs();
    // One other slug is enough: "delivery_agent" with "waiter" is back office, and so not delivery
    // only.
    return std::any_of(slugs.begin(), slugs.end(), [&](const QString& slug) { return slug != agent; });
}

bool AppUser::isDeliveryOnly() const
{
    return hasRole(AppRole::deliveryAgent) && !isBackOffice();
}

} // namespace dovrenta
