#pragma once

#include <QString>
#include <QStringList>

namespace dovrenta {

// The 51 permission keys, in the service's order.
const QStringList& allPermissionKeys();

// The built-in permissions of a role slug, used for a user whose record
// carries no permission list. Empty for "super_admin" (who holds everything
// anyway) and for unknown slugs.
const QStringList& defaultPermissionsForRoleSlug(const QString& slug);

} // namespace dovrenta
