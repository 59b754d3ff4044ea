/*
 * Keeps one settings row under one key, which saveUser writes, readUser parses and clearUser
 * deletes. The user passes through AppUser::toJson and fromJson on the way, so the one read back
 * carries resolved roles and permissions.
 */
#include "features/auth/data/auth_session_repository.h"

#include "core/database/local_database_provider.h"
#include "core/utils/format_error.h"

namespace dovrenta {

namespace {

const QString cachedUserKey = QStringLiteral("auth_user");

} // namespace

const Provider<std::shared_ptr<AuthSessionRepository>> authSessionRepositoryProvider {
    "authSessionRepositoryProvider",
    [](Ref& ref) { return std::make_shared<AuthSessionRepository>(ref.watch(localDatabaseProvider)); }
};

// A plain function, not a coroutine: the JSON is built during the call and the upsert's own task
// is handed to the caller to await.
QCoro::Task<> AuthSessionRepository::saveUser(AppUser user) const
{
    return database_->localSettings().upsert(
        LocalSettingsCompanion::insert(cachedUserKey, QString::fromStdString(json::dump(user.toJson()))));
}

QCoro::Task<std::optional<AppUser>> AuthSessionRepository::readUser() const
{
    auto reading
        = database_->localSettings().select().where(LocalSettings::key.equals(cachedUserKey)).getSingle();
    const std::optional<LocalSetting> row = co_await std::move(reading);
    if (!row) {
        co_return std::nullopt;
    }
    const std::optional<Json> value = json::parse(row->value.toUtf8());
    if (!value) {
        throw FormatError(QStringLiteral("The cached user is not valid JSON."));
    }
    // Text such as [] parses and counts as no stored user, whereas damaged text has already thrown
    // above.
    if (!value->is_object()) {
        co_return std::nullopt;
    }
    co_return AppUser::fromJson(*value);
}

QCoro::Task<> AuthSessionRepository::clearUser() const
{
    auto deleting = database_->localSettings().deleteWhere(LocalSettings::key.equals(cachedUserKey));
    co_await std::move(deleting);
}

} // namespace dovrenta
