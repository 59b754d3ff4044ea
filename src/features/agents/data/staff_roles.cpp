#include "features/agents/data/staff_roles.h"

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
        return staffRoleOptions().mid(2);
    }
    return {};
}

} // namespace dovrenta
