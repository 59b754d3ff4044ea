#include "core/utils/format_error.h"
#include "features/auth/data/auth_session_repository.h"
#include "features/auth/data/login_result.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

QString loginFormatError(const char* data)
{
    try {
        LoginResult::fromJson(Json::parse(data));
    } catch (const FormatError& error) {
        return error.message();
    }
    return QStringLiteral("accepted");
}

TEST(LoginResultTest, ReadsTheUserAndBothTokens)
{
    const LoginResult login = LoginResult::fromJson(Json::parse(R"({
        "user": {"id": "u1", "name": "Ravi", "role": "waiter", "permissions": ["tables.view"]},
        "tokens": {"access_token": "access-1", "refresh_token": 42}
    })"));
    EXPECT_EQ(login.accessToken, u"access-1");
    EXPECT_EQ(login.refreshToken, u"42");
    EXPECT_EQ(login.user.id, u"u1");
    EXPECT_EQ(login.user.role, AppRole::waiter);
    EXPECT_EQ(login.user.permissions, QStringList { u"tables.view"_qs });
}

TEST(LoginResultTest, RefusesAnAnswerWithoutItsPartsNamingWhatIsMissing)
{
    const struct {
        const char* data;
        const char* message;
    } cases[] = {
        { R"([{"user": {}}])", "Login response is missing data." },
        { R"({"user": "u1", "tokens": {}})", "Login response is missing user details." },
        { R"({"user": {}, "token": "abc"})",
            "Login response is missing tokens. Keys received: user, token." },
        { R"({"user": {}, "tokens": []})", "Login response is missing tokens. Keys received: user, tokens." },
        { R"({"user": {}, "tokens": {"access_token": "a", "refresh_token": ""}})",
            "Login response did not include access and refresh tokens." },
        { R"({"user": {}, "tokens": {"access_token": null, "refresh_token": "r"}})",
            "Login response did not include access and refresh tokens." },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(loginFormatError(testCase.data), QString::fromUtf8(testCase.message)) << testCase.data;
    }
}

TEST(AuthSessionRepositoryTest, KeepsOneCachedUserInTheSettingsTable)
{
    const auto database = std::make_shared<LocalDatabase>();
    const AuthSessionRepository sessions(database);
    EXPECT_EQ(runTask(sessions.readUser()), std::nullopt);

    AppUser first = AppUser::fromJson(Json::parse(R"({"id": "u1", "name": "Ravi", "role": "waiter"})"));
    AppUser second = AppUser::fromJson(Json::parse(R"({"id": "u1", "name": "Ravi K", "role": "admin",
                                                       "permissions": [], "upi_id": "ravi@upi"})"));
    runTask(sessions.saveUser(first));
    runTask(sessions.saveUser(second));
    const auto rows = runTask(database->localSettings().select().get());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, u"auth_user");
    const std::optional<AppUser> cached = runTask(sessions.readUser());
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->toJson(), second.toJson());
    EXPECT_TRUE(cached->hasPermissionList);
    EXPECT_FALSE(cached->hasPermission(u"dashboard.view"_qs)) << "an empty permission list stays empty";

    runTask(sessions.clearUser());
    EXPECT_EQ(runTask(sessions.readUser()), std::nullopt);

    for (const auto& [stored, readsAsNone] :
        { std::pair { u"[]"_qs, true }, std::pair { u"not json"_qs, false } }) {
        runTask(database->localSettings().upsert(LocalSettingsCompanion::insert(u"auth_user"_qs, stored)));
        if (readsAsNone) {
            EXPECT_EQ(runTask(sessions.readUser()), std::nullopt);
        } else {
            EXPECT_THROW(runTask(sessions.readUser()), FormatError);
        }
    }
    runTask(database->close());
}

} // namespace
} // namespace dovrenta
