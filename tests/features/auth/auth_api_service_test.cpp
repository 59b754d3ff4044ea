/*
 * Checks how the authentication answers are parsed and how AuthApiService exchanges them with a
 * sandbox backend. The AuthAnswers tests feed JSON straight to the fromJson functions, with no
 * session or request involved. The fixture tests go through the whole path: a service call run by
 * runTask, a sandbox reply, then the parsed result or an exception. They also look at what the
 * call left behind, such as recorded request bodies, feedback messages and the diagnostics log.
 * Sandbox overrides replace the reply of one path and must be set before the call they are meant
 * to affect.
 */
#include "features/auth/application/auth_api_service.h"

#include "core/api/api_diagnostics_logger.h"
#include "core/utils/format_error.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <QFile>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using sandbox::ResponseOverride;
using sandbox::SandboxReply;
using test::runTask;

TEST(AuthAnswers, OtpStartResultReadsItsFieldsTolerantly)
{
    const Json user = { { "id", "u-1" }, { "name", "Joseph Mathew" }, { "role", "chef" } };
    struct Case {
        Json data;
        QString requestId;
        QString channel;
        bool bypass;
    };
    // Absent and null optional fields must give the same result: an empty request id and the
    // "whatsapp" channel. The bypass flag turns on only for a JSON boolean true; the number 1 and
    // the string "true" both leave it off, without an error.
    const Case cases[] = {
        { { { "user", user } }, QString(), QStringLiteral("whatsapp"), false },
        { { { "user", user }, { "request_id", nullptr }, { "channel", nullptr }, { "expires_in", nullptr } },
            QString(), QStringLiteral("whatsapp"), false },
        { { { "user", user }, { "request_id", "r-1" }, { "channel", "sms" }, { "expires_in", 300 },
              { "development_bypass", true } },
            QStringLiteral("r-1"), QStringLiteral("sms"), true },
        { { { "user", user }, { "development_bypass", 1 } }, QString(), QStringLiteral("whatsapp"), false },
        { { { "user", user }, { "development_bypass", "true" } }, QString(), QStringLiteral("whatsapp"),
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.dump());
        const BackendOtpStartResult result = BackendOtpStartResult::fromJson(c.data);
        EXPECT_EQ(result.requestId, c.requestId);
        EXPECT_EQ(result.channel, c.channel);
        EXPECT_EQ(result.developmentBypass, c.bypass);
        EXPECT_EQ(result.user.name, QStringLiteral("Joseph Mathew"));
    }

    // A null message means that only the exception type is checked. Tolerance ends at a wrong
    // type: expires_in may be absent or null, but the string "300" is refused.
    const std::pair<Json, const char*> refused[] = {
        { Json::array(), "OTP start response is missing data." },
        { Json { { "request_id", "r-1" } }, "OTP start response is missing user data." },
        { Json { { "user", user }, { "expires_in", "300" } }, nullptr },
    };
    for (const auto& [data, message] : refused) {
        try {
            BackendOtpStartResult::fromJson(data);
            // Reached only when parsing did not throw. It records a failure without leaving the
            // test, so the remaining entries still run.
            ADD_FAILURE() << data.dump();
        } catch (const FormatError& error) {
            if (message != nullptr) {
                EXPECT_EQ(error.message(), QString::fromLatin1(message));
            }
        }
    }
}

TEST(AuthAnswers, PhoneCheckReadsTheWholeDataObjectAsTheUser)
{
    const PhoneCheckResult result
        = PhoneCheckResult::fromJson(Json { { "name", "Meera Nair" }, { "role", "super_admin" } });
    EXPECT_EQ(result.user.name, QStringLiteral("Meera Nair"));
    // A default-constructed Json is null, not an empty object, so this covers an answer with no
    // data at all.
    EXPECT_THROW(PhoneCheckResult::fromJson(Json()), FormatError);
}

class AuthApiServiceTest : public testing::Test {
protected:
    // Runs before each fixture test, so every service call is made with a tenant already selected.
    void SetUp() override { session_.selectTenant(QStringLiteral("DOVR2026")); }

    std::shared_ptr<AuthApiService> service() { return session_.container.read(authApiServiceProvider); }

    test::SessionFixture session_;
};

TEST_F(AuthApiServiceTest, SignInCallsSendTheirBodiesAndReadTheirAnswers)
{
    const QString number = QStringLiteral("9847000007");
    EXPECT_EQ(runTask(service()->phoneCheck(number)).user.name, QStringLiteral("Joseph Mathew"));
    const BackendOtpStartResult started = runTask(service()->startBackendOtp(number));
    EXPECT_FALSE(started.requestId.isEmpty());
    EXPECT_EQ(started.channel, QStringLiteral("whatsapp"));

    // The code is taken from the sandbox's own session records, since the start answer is not read
    // for it. The optional-like result is dereferenced unchecked, so startBackendOtp must have run
    // for this number first.
    const QString code = *session_.sandbox.service().sessions().lastOtpCode(number);
    const LoginResult login = runTask(service()->verifyBackendOtp(number, code, started.requestId));
    EXPECT_FALSE(login.accessToken.isEmpty());
    EXPECT_FALSE(login.refreshToken.isEmpty());
    EXPECT_EQ(login.user.mobileNumber, number);

    // Bodies are compared as exact text, so a change in key order or spacing fails here even if
    // the JSON means the same.
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/auth/otp/start"))[0].body,
        R"({"mobile_number":"9847000007","channel":"whatsapp"})");
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/auth/otp/verify"))[0].body,
        QByteArray(R"({"mobile_number":"9847000007","otp":")") + code.toLatin1() + R"(","request_id":")"
            + started.requestId.toLatin1() + R"("})");
}

TEST_F(AuthApiServiceTest, AnUnreadableLoginAnswerIsAnUnexpectedResponseAndItsReasonIsLogged)
{
    // The reply is a success whose data is an array, so the failure comes from reading the answer
    // and not from the status. Overrides take the full path with /api/v1, while requestsTo is
    // asked without that prefix.
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/auth/demo-login"),
        ResponseOverride::answer(sandbox::successReply(Json::array())));
    try {
        runTask(service()->demoLogin(QStringLiteral("waiter")));
        FAIL() << "the demo sign-in succeeded";
    } catch (const AppApiException& error) {
        EXPECT_EQ(error.code(), 900);
    }
    // Flushed before the file is opened, so that the entry just logged can be found in it.
    ApiDiagnosticsLogger::flush();
    QFile log(ApiDiagnosticsLogger::logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Login response is missing data."));
    // Comparing the whole list also proves that the error was shown exactly once, and that the
    // parsing reason stayed out of the user's message.
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::error),
        std::vector<QString> {
            QStringLiteral("We received an unexpected response. Please try again later.") });
}

TEST_F(AuthApiServiceTest, SuccessWithoutDataFailsAndLogoutIsSilent)
{
    session_.sandbox.service().setOverride(
        QStringLiteral("/api/v1/auth/phone-check"), ResponseOverride::answer(sandbox::successReply(nullptr)));
    EXPECT_THROW(runTask(service()->phoneCheck(QStringLiteral("9847000007"))), std::runtime_error);

    // Drops whatever the failed phone check may have shown; otherwise the emptiness check below
    // could fail because of the earlier call.
    session_.feedback.shown.clear();
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/auth/logout"),
        ResponseOverride::answer(sandbox::failureReply(500, 300, QStringLiteral("Logout failed."))));
    // Silent applies to feedback only: the caller still receives the exception.
    EXPECT_THROW(runTask(service()->logout()), AppApiException);
    EXPECT_TRUE(session_.feedback.shown.empty());
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/auth/logout"))[0].body, "{}");
}

TEST_F(AuthApiServiceTest, LogoutSendsAnEmptyObjectThatTheServiceAccepts)
{
    // Signs in first and sets no override, so the sandbox handles the logout itself, and runTask
    // would throw if it refused the body.
    session_.signIn(QStringLiteral("9847000007"));
    runTask(service()->logout());

    const auto requests = session_.sandbox.requestsTo(QStringLiteral("/auth/logout"));
    // An assertion rather than an expectation, because the lines below index element 0.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].body, "{}");
    // Two bytes, the length of "{}".
    EXPECT_EQ(requests[0].header("Content-Length"), "2");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
}

} // namespace
} // namespace dovrenta
