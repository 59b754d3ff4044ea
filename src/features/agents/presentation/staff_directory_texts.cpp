#include "features/agents/presentation/staff_directory_texts.h"

#include "core/localization/translation_key.h"
#include "features/agents/data/delivery_agent.h"
#include "shared/router/route_names.h"

#include <QHash>

namespace dovrenta {

namespace {

StaffDirectoryScreens agentScreens()
{
    return { StaffDirectoryKind::agent, QStringLiteral("Delivery Agents"), QStringLiteral("Agent Details"),
        QStringLiteral("Agent"), QStringLiteral("Agent"), QStringLiteral("agent"), QStringLiteral("agents"),
        QStringLiteral("Manage active and inactive delivery staff"), QStringLiteral("Search agents"),
        QStringLiteral("Create a delivery agent to start assigning orders."), QStringLiteral("Add agent"),
        QStringLiteral("Agent"), QStringLiteral("delivery_agent"), AppIcon::deliveryTruck,
        SyncResource::agents, RouteNames::agents, RouteNames::agentCreate, RouteNames::agentDetails,
        RouteNames::agentEdit, QStringLiteral("agentId") };
}

StaffDirectoryScreens adminScreens()
{
    return { StaffDirectoryKind::admin, QStringLiteral("Admins"), QStringLiteral("Admin Details"),
        QStringLiteral("Admin"), QStringLiteral("Admin"), QStringLiteral("admin"), QStringLiteral("admins"),
        QStringLiteral("Manage users with administrative access"), QStringLiteral("Search admins"),
        QStringLiteral("Create an admin to share operational access."), QStringLiteral("Add admin"),
        QStringLiteral("Admin"), QStringLiteral("admin"), AppIcon::shield, SyncResource::admins,
        RouteNames::admins, RouteNames::adminCreate, RouteNames::adminDetails, RouteNames::adminEdit,
        QStringLiteral("adminId") };
}

StaffDirectoryScreens receptionistScreens()
{
    return { StaffDirectoryKind::receptionist, QStringLiteral("Receptionists"),
        QStringLiteral("Receptionist Details"), QStringLiteral("Receptionist"),
        QStringLiteral("Receptionist"), QStringLiteral("receptionist"), QStringLiteral("receptionists"),
        QStringLiteral("Manage front-desk users who create and assign orders"),
        QStringLiteral("Search receptionists"),
        QStringLiteral("Create a receptionist to handle order entry."), QStringLiteral("Add receptionist"),
        QStringLiteral("Receptionist"), QStringLiteral("receptionist"), AppIcon::person,
        SyncResource::receptionists, RouteNames::receptionists, RouteNames::receptionistCreate,
        RouteNames::receptionistDetails, RouteNames::receptionistEdit, QStringLiteral("receptionistId") };
}

} // namespace

QString StaffDirectoryScreens::text(const AppTranslations& texts, const char* prefix, const QString& english)
{
    return texts.t(translationKeyFromLabel(QString::fromLatin1(prefix), english), english);
}

const StaffDirectoryScreens& staffDirectoryScreens(StaffDirectoryKind kind)
{
    static const StaffDirectoryScreens agent = agentScreens();
    static const StaffDirectoryScreens admin = adminScreens();
    static const StaffDirectoryScreens receptionist = receptionistScreens();
    switch (kind) {
    case StaffDirectoryKind::admin:
        return admin;
    case StaffDirectoryKind::receptionist:
        return receptionist;
    case StaffDirectoryKind::agent:
        break;
    }
    return agent;
}

StaffDirectoryKind staffDirectoryOfRoute(const QString& routeName)
{
    for (const StaffDirectoryKind kind : { StaffDirectoryKind::admin, StaffDirectoryKind::receptionist }) {
        const StaffDirectoryScreens& screens = staffDirectoryScreens(kind);
        if (QStringList { screens.listRoute, screens.createRoute, screens.detailsRoute, screens.editRoute }
                .contains(routeName)) {
            return kind;
        }
    }
    return StaffDirectoryKind::agent;
}

const StaffDirectoryScreens& staffDirectoryScreensOf(const RouteEntry& entry)
{
    return staffDirectoryScreens(staffDirectoryOfRoute(entry.routeName().value_or(QString())));
}

QString staffRoleLabel(const AppTranslations& texts, const QString& role)
{
    static const QHash<QString, QString> labels { { QStringLiteral("super_admin"), QStringLiteral("Owner") },
        { QStringLiteral("admin"), QStringLiteral("Admin") },
        { QStringLiteral("manager"), QStringLiteral("Manager") },
        { QStringLiteral("receptionist"), QStringLiteral("Receptionist") },
        { QStringLiteral("waiter"), QStringLiteral("Waiter") },
        { QStringLiteral("table_runner"), QStringLiteral("Table Runner") },
        { QStringLiteral("chef"), QStringLiteral("Chef") },
        { QStringLiteral("deliveryAgent"), QStringLiteral("Delivery Agent") },
        { QStringLiteral("delivery_agent"), QStringLiteral("Delivery Agent") },
        { QStringLiteral("cleaner"), QStringLiteral("Cleaner") } };
    const auto label = labels.constFind(role);
    return label == labels.cend() ? role : texts.t(u"role." + normalizeStaffRole(role), *label);
}

QStringList staffRoleLabels(const AppTranslations& texts, const QStringList& roles)
{
    QStringList normalized;
    QStringList labels;
    for (const QString& role : roles) {
        if (!normalized.contains(normalizeStaffRole(role))) {
            normalized.append(normalizeStaffRole(role));
            labels.append(staffRoleLabel(texts, role));
        }
    }
    return labels;
}

} // namespace dovrenta
