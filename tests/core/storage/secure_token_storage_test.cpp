#include "core/storage/memory_secure_store.h"
#include "core/storage/secure_token_storage.h"

#include "run_task.h"

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

class SecureTokenStorageTest : public testing::Test {
protected:
    std::shared_ptr<MemorySecureStore> store_ = std::make_shared<MemorySecureStore>();
    SecureTokenStorage storage_ { store_ };
};

TEST_F(SecureTokenStorageTest, TokensRoundTripAndClearKeepsTenantAndInstallation)
{
    EXPECT_EQ(runTask(storage_.readAccessToken()), std::nullopt);
    runTask(storage_.saveTenantConfiguration(QStringLiteral("{\"tenant\":{}}")));
    runTask(storage_.saveInstallationId(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));

    runTask(storage_.saveTokens(QStringLiteral("a"), QStringLiteral("r")));
    EXPECT_EQ(runTask(storage_.readAccessToken()), QStringLiteral("a"));
    EXPECT_EQ(runTask(storage_.readRefreshToken()), QStringLiteral("r"));

    runTask(storage_.clear());
    EXPECT_EQ(runTask(storage_.readAccessToken()), std::nullopt);
    EXPECT_EQ(runTask(storage_.readRefreshToken()), std::nullopt);
    EXPECT_EQ(runTask(storage_.readTenantConfiguration()), QStringLiteral("{\"tenant\":{}}"));
    EXPECT_EQ(runTask(storage_.readInstallationId()), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));

    runTask(storage_.clearTenantConfiguration());
    EXPECT_EQ(runTask(storage_.readTenantConfiguration()), std::nullopt);
}

TEST_F(SecureTokenStorageTest, EmptyTextStaysEmptyText)
{
    runTask(storage_.saveTokens(QString(), QString()));
    const auto access = runTask(storage_.readAccessToken());
    ASSERT_TRUE(access.has_value());
    EXPECT_TRUE(access->isEmpty());
}

TEST_F(SecureTokenStorageTest, StoreFailuresReachTheCaller)
{
    store_->failWith(SecureStorageError(QStringLiteral("no keyring")));
    EXPECT_THROW(runTask(storage_.readAccessToken()), SecureStorageError);
    EXPECT_THROW(runTask(storage_.saveTokens(QStringLiteral("a"), QStringLiteral("r"))), SecureStorageError);
    EXPECT_THROW(runTask(storage_.clear()), SecureStorageError);
}

} // namespace
} // namespace dovrenta
