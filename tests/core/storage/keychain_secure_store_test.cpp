// Runs against the desktop keyring: ctest starts one case inside a private
// D-Bus session with gnome-keyring, and one with an unreachable session bus.
#include "core/storage/keychain_secure_store.h"
#include "core/storage/secure_token_storage.h"

#include "run_task.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace dovrenta {
namespace {

using test::runTask;

TEST(KeychainSecureStore, KeepsValuesInTheKeyring)
{
    // A service name of its own keeps the test away from the application's entries.
    auto store = std::make_shared<KeychainSecureStore>(
        QStringLiteral("Dovrenta test ") + QUuid::createUuid().toString());
    SecureTokenStorage storage(store);

    EXPECT_EQ(runTask(storage.readAccessToken()), std::nullopt);
    runTask(storage.saveInstallationId(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")));
    runTask(storage.saveTokens(QStringLiteral("access-ü"), QString()));
    EXPECT_EQ(runTask(storage.readAccessToken()), QStringLiteral("access-ü"));
    const auto refresh = runTask(storage.readRefreshToken());
    ASSERT_TRUE(refresh.has_value());
    EXPECT_TRUE(refresh->isEmpty());

    runTask(storage.clear());
    runTask(storage.clear()); // removing what is gone succeeds
    EXPECT_EQ(runTask(storage.readAccessToken()), std::nullopt);
    EXPECT_EQ(runTask(storage.readRefreshToken()), std::nullopt);
    EXPECT_EQ(runTask(storage.readInstallationId()), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
}

TEST(KeychainSecureStoreWithoutKeyring, FailsClearlyAndKeepsNothingElsewhere)
{
    KeychainSecureStore store;
    try {
        runTask(store.write(QStringLiteral("access_token"), QStringLiteral("secret")));
        FAIL() << "the write succeeded without a keyring";
    } catch (const SecureStorageError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Credentials cannot be stored")))
            << error.what();
    }
    EXPECT_THROW(runTask(store.read(QStringLiteral("access_token"))), SecureStorageError);
}

} // namespace
} // namespace dovrenta
