#pragma once

#include "core/state/providers.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace dovrenta {

class ApiClient;

// A restaurant's own decision on one permission of a role.
struct PermissionOverride {
    QString key;
    bool isAllowed = false;

    static PermissionOverride fromJson(const Json& value);
    bool operator==(const PermissionOverride&) const = default;
};

// One entry of the service's permission catalogue.
struct PermissionDefinition {
    QString key;
    QString module;
    QString label;

    static PermissionDefinition fromJson(const Json& value);
    bool operator==(const PermissionDefinition&) const = default;
};

// A role with its built-in defaults, the restaurant's overrides and what it
// holds in the end.
struct RoleDefinition {
    QString id;
    QString name;
    QString slug; // names the role in every request
    std::optional<QString> description;
    bool isSystem = false;
    QStringList defaultPermissions;
    QList<PermissionOverride> customPermissions;
    QStringList effectivePermissions;

    static RoleDefinition fromJson(const Json& value);

    bool effectiveAllows(const QString& key) const { return effectivePermissions.contains(key); }
    bool defaultAllows(const QString& key) const { return defaultPermissions.contains(key); }
    std::optional<PermissionOverride> overrideFor(const QString& key) const;

    bool operator==(const RoleDefinition&) const = default;
};

// The answer of GET "/roles".
struct RolePermissionsPayload {
    QList<RoleDefinition> roles;
    QList<PermissionDefinition> permissions;

    static RolePermissionsPayload fromJson(const Json& value);
    bool operator==(const RolePermissionsPayload&) const = default;
};

// The roles and their permissions on the service. The callers fetch again
// after every change instead of using what a change answers.
class RolePermissionsRepository : public std::enable_shared_from_this<RolePermissionsRepository> {
public:
    explicit RolePermissionsRepository(std::shared_ptr<ApiClient> api);

    QCoro::Task<RolePermissionsPayload> fetch();
    QCoro::Task<> createRole(QString name, std::optional<QString> description);
    // PATCH "/roles/<slug>/permissions" with {"permissions": {key: allowed, ...}}.
    QCoro::Task<> updateRolePermissions(QString slug, QList<std::pair<QString, bool>> changes);
    // Removes all of the role's overrides.
    QCoro::Task<> resetRolePermissions(QString slug);

private:
    // `key`, when not empty, is the request's Idempotency-Key.
    QCoro::Task<> send(QString method, QString path, Json body, QByteArray key = {});

    std::shared_ptr<ApiClient> api_;
};

extern const Provider<std::shared_ptr<RolePermissionsRepository>> rolePermissionsRepositoryProvider;
extern const FutureProvider<RolePermissionsPayload> rolePermissionsProvider;

} // namespace dovrenta
