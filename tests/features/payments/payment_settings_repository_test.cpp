#include "core/database/local_database_provider.h"
#include "features/payments/data/payment_settings_repository.h"
#include "http_session_fixture.h"
#include "payment_test_values.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using sandbox::ResponseOverride;
using test::runTask;

using test::text;

class PaymentSettingsRepositoryTest : public testing::Test {
protected:
    void SetUp() override
    {
        session_.selectTenant(QStringLiteral("DOVR2026"));
        session_.signIn(QStringLiteral("9847000008")); // Anil Kumar, delivery agent
    }

    std::shared_ptr<PaymentSettingsRepository> repository()
    {
        return session_.container.read(paymentSettingsRepositoryProvider);
    }

    std::optional<QString> localCopy()
    {
        const auto database = session_.container.read(localDatabaseProvider);
        const auto row = runTask(database->localSettings()
                                     .select()
                                     .where(LocalSettings::key.equals(QStringLiteral("payment_settings")))
                                     .getSingle());
        return row ? std::optional<QString>(row->value) : std::nullopt;
    }

    void failSettingsRequests()
    {
        session_.sandbox.service().setOverride(QStringLiteral("/api/v1/payment-settings"),
            ResponseOverride::answer(
                sandbox::failureReply(503, 500, QStringLiteral("Down for maintenance."))));
    }

    test::SessionFixture session_;
};

TEST_F(PaymentSettingsRepositoryTest, FetchStoresTheAnswerAndFallsBackToTheLocalCopyOnFailure)
{
    failSettingsRequests();
    EXPECT_EQ(runTask(repository()->fetchSettings()), PaymentSettings {}) << "no copy, no connection";
    EXPECT_FALSE(localCopy()) << "a failed fetch stores nothing";
    EXPECT_EQ(session_.feedback.messagesOf(FeedbackKind::error).size(), 1u) << "the fetch is not silent";

    session_.sandbox.service().clearOverrides();
    const PaymentSettings fetched = runTask(repository()->fetchSettings());
    EXPECT_EQ(fetched,
        (PaymentSettings {
            .personalUpiId = text("anilkumar@okaxis"), .personalUpiPayeeName = text("Anil Kumar") }));
    ASSERT_TRUE(localCopy());

    failSettingsRequests();
    EXPECT_EQ(runTask(repository()->fetchSettings()), fetched) << "the local copy answers";

    // An answer without data keeps the local copy.
    session_.sandbox.service().setOverride(
        QStringLiteral("/api/v1/payment-settings"), ResponseOverride::answer(sandbox::successReply(nullptr)));
    EXPECT_EQ(runTask(repository()->fetchSettings()), fetched);
}

TEST_F(PaymentSettingsRepositoryTest, UpdateMineSendsNullForAMissingPayeeAndKeepsTheResult)
{
    const PaymentSettings saved = runTask(repository()->updateMine(text("anil@ybl"), std::nullopt));
    const auto requests = session_.sandbox.requestsTo(QStringLiteral("/payment-settings/me"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "PATCH");
    EXPECT_EQ(
        json::dump(requests[0].json().value_or(Json())), R"({"upi_id":"anil@ybl","upi_payee_name":null})");
    EXPECT_EQ(saved, PaymentSettings { .personalUpiId = text("anil@ybl") });
    EXPECT_EQ(localCopy(), QString::fromStdString(json::dump(saved.toJson())));

    // The service refuses a malformed UPI id: the caller gets the failure and the copy stays.
    EXPECT_THROW(runTask(repository()->updateMine(text("not a upi id"), text("Anil"))), AppApiException);
    EXPECT_EQ(localCopy(), QString::fromStdString(json::dump(saved.toJson())));
}

TEST_F(PaymentSettingsRepositoryTest, OnlyAdminsChangeTheStoreAccount)
{
    try {
        runTask(repository()->updateStore(text("cafe@bank"), text("Cafe")));
        FAIL() << "a delivery agent changed the store account";
    } catch (const AppApiException& error) {
        // Refused as a request: the agent stays signed in.
        EXPECT_EQ(error.code(), app_error_code::badRequest);
    }

    session_.signIn(QStringLiteral("9847000002")); // Arjun Menon, admin
    const PaymentSettings saved = runTask(repository()->updateStore(text("cafe@bank"), std::nullopt));
    EXPECT_EQ(saved.storeUpiId, text("cafe@bank"));
    EXPECT_EQ(saved.storeUpiPayeeName, std::nullopt);
    const auto requests = session_.sandbox.requestsTo(QStringLiteral("/payment-settings/store"));
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].method, "PATCH");
    EXPECT_EQ(json::dump(requests[1].json().value_or(Json())),
        R"({"store_upi_id":"cafe@bank","store_upi_payee_name":null})");
}

} // namespace
} // namespace dovrenta
