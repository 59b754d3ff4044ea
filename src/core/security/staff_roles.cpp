/*
 * Works out which staff roles a person may hand out, and from that whose accounts the person may
 * manage.
 */
#include "core/security/staff_roles.h"

#include <algorithm>

namespace dovrenta {

const QStringList& staffRoleOptions()
{
    static const QStringList options { QStringLiteral("admin"), QStringLiteral("manager"),
        QStringLiteral("receptionist"), QStringLiteral("waiter"), QStringLiteral("table_runner"),
        QStringLiteral("chef"), QStringLiteral("delivery_agent"), QStringLiteral("cleaner") };
    return options;
}

QStringList grantableStaffRoles(const QStringList& granterRoles)
{
    if (granterRoles.contains(u"super_admin") || granterRoles.contains(u"admin")) {
        return staffRoleOptions();
    }
    if (granterRoles.contains(u"manager")) {
        // Skips admin and manager, the first two options, so the order of that list matters: a
        // manager's choice starts at receptionist.
        return staffRoleOptions().mid(2);
    }
    return {};
}

bool mayManageStaffMember(const QStringList& granterRoles, const QStringList& memberRoles)
{
    if (granterRoles.contains(u"super_admin")) {
        return true;
    }
    // super_admin is not among the options, so an admin cannot manage a member who holds it.
    const QStringList grantable = grantableStaffRoles(granterRoles);
    // One role outside the list is enough to refuse; an empty role list passes.
    return std::all_of(memberRoles.cbegin(), memberRoles.cend(), [&](const QString& role) {
        const QString slug = role.trimmed();
        return grantable.contains(slug == u"deliveryAgent" ? QStringLiteral("delivery_agent") : slug);
    });
}

} // namespace dovrenta
