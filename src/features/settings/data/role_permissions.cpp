/*
 * Reads roles and the permission catalogue from the service's JSON and sends changes to them.
 * Parsing is lenient: missing lists become empty ones and odd elements are still turned into
 * entries, so one bad element does not cost the whole payload. The three changing methods build a
 * path and body and pass them to send, which discards the answer; the new state comes from another
 * fetch through rolePermissionsProvider.
 */
#include "features/settings/data/role_permissions.h"

#include "core/api/api_client.h"
#include "core/api/api_client_provider.h"

namespace dovrenta {

namespace {

// A missing or non-array value gives an empty list. An element that is not an object is parsed as
// an empty one instead of being skipped, so [{...}, 5] still gives two records, the second made
// from no fields.
template <typename Record> QList<Record> listFromJson(const Json& value, std::string_view key)
{
    const Json* list = json::find(value, key);
    QList<Record> records;
    if (list != nullptr && list->is_array()) {
        for (const Json& element : *list) {
            records.append(Record::fromJson(element.is_object() ? element : Json::object()));
        }
    }
    return records;
}

QStringList stringList(const Json& value, std::string_view key)
{
    const Json* list = json::find(value, key);
    QStringList texts;
    if (list != nullptr && list->is_array()) {
        for (const Json& element : *list) {
            // Elements that are not strings are kept in their text form, so the list is as long as
            // the array.
            texts.append(json::textForm(element));
        }
    }
    return texts;
}

} // namespace

PermissionOverride PermissionOverride::fromJson(const Json& value)
{
    return { .key = json::readText(value, "key"),
        .isAllowed = json::isTrue(json::find(value, "is_allowed")) };
}

PermissionDefinition PermissionDefinition::fromJson(const Json& value)
{
    return { .key = json::readText(value, "key"),
        .module = json::readText(value, "module"),
        .label = json::readText(value, "label") };
}

RoleDefinition RoleDefinition::fromJson(const Json& value)
{
    // The effective permissions are taken as the service sends them, not worked out from defaults
    // and overrides. After a change they are therefore out of date until the role is fetched
    // again.
    return RoleDefinition {
        .id = json::readText(value, "id"),
        .name = json::readText(value, "name"),
        .slug = json::readText(value, "slug"),
        .description = json::readTrimmedText(value, "description"),
        .isSystem = json::isTrue(json::find(value, "is_system")),
        .defaultPermissions = stringList(value, "default_permissions"),
        .customPermissions = listFromJson<PermissionOverride>(value, "custom_permissions"),
        .effectivePermissions = stringList(value, "effective_permissions"),
    };
}

std::optional<PermissionOverride> RoleDefinition::overrideFor(const QString& key) const
{
    // Should a key occur twice, the first entry wins. An empty result means that the role's
    // default decides, which is how rolePermissionStatus uses it.
    for (const PermissionOverride& custom : customPermissions) {
        if (custom.key == key) {
            return custom;
        }
    }
    return std::nullopt;
}

RolePermissionsPayload RolePermissionsPayload::fromJson(const Json& value)
{
    return { .roles = listFromJson<RoleDefinition>(value, "roles"),
        .permissions = listFromJson<PermissionDefinition>(value, "permissions") };
}

RolePermissionsRepository::RolePermissionsRepository(std::shared_ptr<ApiClient> api)
    : api_(std::move(api))
{ }

QCoro::Task<RolePermissionsPayload> RolePermissionsRepository::fetch()
{
    // Holds the repository for as long as the request is under way, whatever the caller does with
    // its pointer.
    const auto self = shared_from_this();
    auto fetching = api_->get<RolePermissionsPayload>(
        QStringLiteral("/roles"), [](const Json& data) { return RolePermissionsPayload::fromJson(data); });
    const ApiEnvelope<RolePermissionsPayload> answer = co_await std::move(fetching);
    // An answer without data becomes a payload with no roles and no catalogue, so callers need not
    // tell the two apart.
    co_return answer.data.value_or(RolePermissionsPayload {});
}

QCoro::Task<> RolePermissionsRepository::send(QString method, QString path, Json body, QByteArray key)
{
    const auto self = shared_from_this();
    // sendEmptyObject matters for resetRolePermissions, whose body is an empty object; the other
    // bodies have at least one member.
    auto sending = api_->request<Json>(method, path, [](const Json& data) { return data; },
        { .body = std::move(body), .sendEmptyObject = false, .idempotencyKey = std::move(key) });
    co_await std::move(sending);
}

QCoro::Task<> RolePermissionsRepository::createRole(QString name, std::optional<QString> description)
{
    Json body { { "name", name.toStdString() } };
    // A blank description leaves the key out of the body; otherwise the trimmed text is sent, "
    // Night shift " as "Night shift".
    if (description && !description->trimmed().isEmpty()) {
        body["description"] = description->trimmed().toStdString();
    }
    body["is_active"] = true;
    // Made once, however often the transport sends it.
    return send(QStringLiteral("POST"), QStringLiteral("/roles"), std::move(body), newIdempotencyKey());
}

QCoro::Task<> RolePermissionsRepository::updateRolePermissions(
    QString slug, QList<std::pair<QString, bool>> changes)
{
    // Starting from an object makes an empty list of changes go out as {} and not as null.
    Json permissions = Json::object();
    for (const auto& [key, allowed] : changes) {
        // Assigning by key means that the last of several changes to the same permission counts.
        permissions[key.toStdString()] = allowed;
    }
    // No idempotency key is passed: the body states the wanted values themselves, so sending it
    // twice asks for the same outcome.
    return send(QStringLiteral("PATCH"), u"/roles/" + apiPathSegment(slug) + u"/permissions",
        Json { { "permissions", std::move(permissions) } });
}

QCoro::Task<> RolePermissionsRepository::resetRolePermissions(QString slug)
{
    // The path alone says what to reset, so the body carries no members.
    return send(
        QStringLiteral("POST"), u"/roles/" + apiPathSegment(slug) + u"/permissions/reset", Json::object());
}

const Provider<std::shared_ptr<RolePermissionsRepository>> rolePermissionsRepositoryProvider {
    "rolePermissionsRepositoryProvider",
    [](Ref& ref) { return std::make_shared<RolePermissionsRepository>(ref.watch(apiClientProvider)); }
};

const FutureProvider<RolePermissionsPayload> rolePermissionsProvider { "rolePermissionsProvider",
    [](Ref& ref) -> QCoro::Task<RolePermissionsPayload> {
        // Watching the repository's provider ties this one to it, and the local pointer keeps the
        // repository for the whole fetch.
        const auto repository = ref.watch(rolePermissionsRepositoryProvider);
        auto fetching = repository->fetch();
        co_return co_await std::move(fetching);
    } };

} // namespace dovrenta
