#pragma once

#include <QString>

namespace dovrenta {

// The user's primary role, in the service's order.
enum class AppRole {
    superAdmin,
    admin,
    manager,
    receptionist,
    waiter,
    tableRunner,
    chef,
    deliveryAgent,
    cleaner,
};

// The wire form, such as "table_runner".
QString appRoleSlug(AppRole role);

// The role whose slug equals `slug` exactly; any other text (the empty text
// included) is a delivery agent.
AppRole appRoleFromApi(const QString& slug);

// "AppRole." followed by the value's name, such as "AppRole.tableRunner".
QString toString(AppRole role);

} // namespace dovrenta
