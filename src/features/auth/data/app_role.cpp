/*
 * Translates roles to and from text through one table that serves both directions.
 */
#include "features/auth/data/app_role.h"

#include <array>

namespace dovrenta {

namespace {

struct RoleNames {
    AppRole role;
    const char* slug;
    const char* name;
};

// A role's numeric value is its row index, so the rows must keep the enum's order: tableRunner is
// 5 and has to find the sixth row. A role added to the enum needs its row at the same place.
constexpr std::array<RoleNames, 9> roles { {
    { AppRole::superAdmin, "super_admin", "superAdmin" },
    { AppRole::admin, "admin", "admin" },
    { AppRole::manager, "manager", "manager" },
    { AppRole::receptionist, "receptionist", "receptionist" },
    { AppRole::waiter, "waiter", "waiter" },
    { AppRole::tableRunner, "table_runner", "tableRunner" },
    { AppRole::chef, "chef", "chef" },
    { AppRole::deliveryAgent, "delivery_agent", "deliveryAgent" },
    { AppRole::cleaner, "cleaner", "cleaner" },
} };

const RoleNames& namesOf(AppRole role)
{
    // at() throws std::out_of_range for a value without a row instead of reading past the table.
    return roles.at(std::size_t(role));
}

} // namespace

QString appRoleSlug(AppRole role)
{
    return QString::fromLatin1(namesOf(role).slug);
}

AppRole appRoleFromApi(const QString& slug)
{
    for (const RoleNames& names : roles) {
        if (slug == QLatin1String(names.slug)) {
            return names.role;
        }
    }
    return AppRole::deliveryAgent;
}

QString toString(AppRole role)
{
    return QStringLiteral("AppRole.") + QLatin1String(namesOf(role).name);
}

} // namespace dovrenta
