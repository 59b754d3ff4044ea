#pragma once

#include "core/localization/app_translations.h"
#include "core/sync/sync_resource.h"
#include "features/agents/data/staff_directory_kind.h"
#include "shared/router/app_router.h"
#include "shared/theme/app_icons.h"

#include <QString>

namespace dovrenta {

// What the screens of one staff directory show and where they lead. The
// English texts are translated under their prefix (translationKeyFromLabel).
struct StaffDirectoryScreens {
    StaffDirectoryKind kind;
    QString listTitle; // page title: "Delivery Agents"
    QString detailsTitle; // page title of the details: "Agent Details"
    QString formTitle; // "Agent": "New Agent", "Edit Agent"
    QString detailsLabel; // role: "Agent"
    QString singular; // staff.singular: "agent"
    QString countWord; // staff.count: "agents"
    QString subtitle; // staff.subtitle
    QString searchLabel; // staff.search
    QString emptyMessage; // staff.empty
    QString addTooltip; // staff.add
    QString shortLabel; // role: "Agent"
    QString defaultRole; // the form's fixed chip: "delivery_agent"
    AppIcon icon;
    SyncResource resource;
    QString listRoute;
    QString createRoute;
    QString detailsRoute;
    QString editRoute;
    QString idParameter; // "agentId"

    // `english` translated under `prefix`.
    static QString text(const AppTranslations& texts, const char* prefix, const QString& english);
};

const StaffDirectoryScreens& staffDirectoryScreens(StaffDirectoryKind kind);
// The directory whose list, details, create or edit route `routeName` is.
StaffDirectoryKind staffDirectoryOfRoute(const QString& routeName);
// The screens of the directory that `entry`'s route belongs to.
const StaffDirectoryScreens& staffDirectoryScreensOf(const RouteEntry& entry);

// The label of a role text ("deliveryAgent" and "delivery_agent" alike);
// any other text unchanged.
QString staffRoleLabel(const AppTranslations& texts, const QString& role);
// The labels of `roles`, one per role ("deliveryAgent" and "delivery_agent" once).
QStringList staffRoleLabels(const AppTranslations& texts, const QStringList& roles);

} // namespace dovrenta
