#include "features/auth/application/auth_flow_controller.h"

#include "features/auth/application/auth_controller.h"
#include "http_session_fixture.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using namespace std::chrono_literals;
using sandbox::ResponseOverride;
using test::runTask;

const QString number = QStringLiteral("9876543210");

class AuthFlowTest : public testing::Test {
protected:
    void SetUp() override { session_.selectTenant(QStringLiteral("DOVR2026")); }

    AuthFlowController& flow() { return session_.container.read(authFlowProvider.notifier()); }
    AuthFlowState state() { return session_.container.read(authFlowProvider); }
    QString sentCode() { return *session_.sandbox.service().sessions().lastOtpCode(number); }

    test::SessionFixture session_ { 0, test::restaurantWithReceptionist() };
};

TEST(AuthFlowNumbers, IndianNumbersAreNormalised)
{
    const std::pair<const char*, const char*> cases[] = {
        { "+91 98765 43210", "9876543210" },
        { "919876543210", "9876543210" },
        { "98765-43210", "9876543210" },
        { "09876543210", "09876543210" },
        { "+1 (555) 010", "1555010" },
    };
    for (const auto& [typed, normalised] : cases) {
        EXPECT_EQ(AuthFlowController::normalizeIndianMobile(QString::fromLatin1(typed)),
            QString::fromLatin1(normalised))
            << typed;
    }
}

TEST_F(AuthFlowTest, InvalidNumbersAreRefusedWithoutARequest)
{
    const std::pair<const char*, const char*> cases[] = {
        { "09876543210", "Enter a 10 digit mobile number without the country code." },
        { "0000000000", "Enter a valid mobile number." },
        { "5876543210", "Mobile number must start with 6, 7, 8, or 9." },
    };
    for (const auto& [typed, message] : cases) {
        EXPECT_EQ(runTask(flow().startLogin(QString::fromLatin1(typed))), std::nullopt);
        EXPECT_FALSE(state().isLoading);
        EXPECT_EQ(state().errorMessage, QString::fromLatin1(message));
    }
    EXPECT_TRUE(session_.sandbox.service().requestLog().isEmpty());
}

TEST_F(AuthFlowTest, SigningInWithAMobileNumberAndTheCodeSent)
{
    const std::optional<AppUser> user = runTask(flow().startLogin(QStringLiteral("+91 98765 43210")));
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->name, QStringLiteral("Lakshmi Iyer"));
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/auth/phone-check"))[0].body,
        R"({"mobile_number":"9876543210"})");
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/auth/otp/start"))[0].body,
        R"({"mobile_number":"9876543210","channel":"whatsapp"})");
    EXPECT_EQ(state().otpMethod, AuthOtpMethod::backendWhatsapp);
    EXPECT_EQ(state().mobileNumber, number);
    EXPECT_EQ(state().otpChannel, QStringLiteral("whatsapp"));
    EXPECT_FALSE(state().backendOtpRequestId->isEmpty());
    EXPECT_FALSE(state().isLoading);

    // A wrong code can be corrected without a new start.
    const QString code = sentCode();
    const QString wrong
        = code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
    EXPECT_FALSE(runTask(flow().verifyOtp(wrong)));
    EXPECT_EQ(state().errorMessage, QStringLiteral("The OTP you entered is incorrect."));
    EXPECT_EQ(session_.container.read(authControllerProvider), std::nullopt);

    EXPECT_TRUE(runTask(flow().verifyOtp(code)));
    EXPECT_EQ(state().errorMessage, std::nullopt);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(state().mobileNumber, number) << "the code session stays";
    EXPECT_FALSE(session_.secret(QStringLiteral("access_token")).value_or(QString()).isEmpty());
    EXPECT_FALSE(session_.secret(QStringLiteral("refresh_token")).value_or(QString()).isEmpty());
    EXPECT_TRUE(session_.cachedUserText()->contains(QStringLiteral("Lakshmi Iyer")));
    ASSERT_TRUE(session_.container.read(authControllerProvider).has_value());
    EXPECT_EQ(session_.container.read(authControllerProvider)->mobileNumber, number);
}

TEST_F(AuthFlowTest, AnUnknownNumberReportsTheServicesMessage)
{
    EXPECT_EQ(runTask(flow().startLogin(QStringLiteral("9000000001"))), std::nullopt);
    EXPECT_EQ(
        state().errorMessage, QStringLiteral("This mobile number is not registered with this restaurant."));
    EXPECT_EQ(state().otpMethod, std::nullopt);
    EXPECT_FALSE(state().isLoading);
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/auth/otp/start")).isEmpty());
}

TEST_F(AuthFlowTest, VerifyingWithoutAStartedCodeAsksForANewOne)
{
    runTask(flow().startLogin(number));
    flow().reset();
    EXPECT_EQ(state(), AuthFlowState());
    EXPECT_FALSE(runTask(flow().verifyOtp(sentCode())));
    EXPECT_EQ(state().errorMessage, QStringLiteral("OTP session is missing. Please request OTP again."));
    EXPECT_TRUE(session_.sandbox.requestsTo(QStringLiteral("/auth/otp/verify")).isEmpty());
}

TEST_F(AuthFlowTest, AResendStartsOverAndClearsTheOldCodeSessionAtOnce)
{
    session_.sandbox.service().setOverride(QStringLiteral("/api/v1/auth/otp/start"),
        ResponseOverride::answer(sandbox::successReply(Json { { "development_bypass", true },
            { "user", { { "name", "Lakshmi Iyer" }, { "mobile_number", number.toStdString() } } } })));
    runTask(flow().startLogin(number));
    EXPECT_TRUE(state().developmentBypass);
    EXPECT_EQ(state().backendOtpRequestId, QString()) << "a start without a request id";

    session_.sandbox.service().clearOverrides();
    session_.sandbox.service().setOverride(
        QStringLiteral("/api/v1/auth/otp/start"), ResponseOverride::delayed(200ms));
    auto resend = flow().resendOtp(number);
    EXPECT_FALSE(state().developmentBypass);
    EXPECT_EQ(state().backendOtpRequestId, std::nullopt);
    EXPECT_TRUE(state().isLoading);
    ASSERT_TRUE(runTask(std::move(resend)).has_value());
    EXPECT_FALSE(state().developmentBypass);
    EXPECT_FALSE(state().backendOtpRequestId->isEmpty());
    EXPECT_EQ(session_.sandbox.requestsTo(QStringLiteral("/auth/phone-check")).size(), 2);
}

TEST_F(AuthFlowTest, CopyWithClearsWinOverGivenValues)
{
    AuthFlowState started = AuthFlowState().copyWith({ .errorMessage = QStringLiteral("old"),
        .otpMethod = AuthOtpMethod::backendWhatsapp,
        .mobileNumber = number,
        .developmentBypass = true });
    const AuthFlowState cleared = started.copyWith({ .isLoading = true,
        .errorMessage = QStringLiteral("new"),
        .mobileNumber = QStringLiteral("9847000001"),
        .clearError = true,
        .clearOtpSession = true });
    EXPECT_TRUE(cleared.isLoading);
    EXPECT_EQ(cleared.errorMessage, std::nullopt);
    EXPECT_EQ(cleared.mobileNumber, std::nullopt);
    EXPECT_EQ(cleared.otpMethod, std::nullopt);
    EXPECT_FALSE(cleared.developmentBypass);
    EXPECT_EQ(started.copyWith({}), started);
    EXPECT_EQ(
        authOtpMethodText(AuthOtpMethod::backendWhatsapp), QStringLiteral("AuthOtpMethod.backendWhatsapp"));
}

} // namespace
} // namespace dovrenta
